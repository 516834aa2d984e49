pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Layout.Popup

// A picker of the show editor (start or length): one row per entry, tinted under the
// pointer; it opens scrolled to the current entry.
ZTPopup {
    id: root
    implicitWidth: popup ? popup.width : 160
    implicitHeight: popup ? popup.height : 400

    ListView {
        id: list
        objectName: "pickList"
        anchors.fill: parent
        clip: true
        opacity: 0
        boundsBehavior: Flickable.StopAtBounds
        model: root.popup ? root.popup.dataProvider : []
        // The popup and its rows may come after the list is made: it is placed once they are.
        function place() {
            if (!root.popup || count === 0 || opacity === 1)
                return
            positionViewAtIndex(root.popup.startIndex, ListView.Beginning)
            opacity = 1
        }
        Component.onCompleted: place()
        onCountChanged: place()
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "pickRow_" + row.modelData.value
            width: ListView.view.width
            height: 39
            z: area.containsMouse ? 1000 : 0
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: -1
                color: area.containsMouse ? "#EEEEEE" : "#FFFFFF"
                border.color: area.containsMouse ? "#DDDDDD" : "#EDEEF0"
            }
            Text {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.label
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.popup.choose(row.index)
            }
        }
    }
}
