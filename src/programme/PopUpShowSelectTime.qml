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
        // The popup, the rows and the list's size may all come after the list is made, and a
        // new model puts the list back at its top: it is placed after each, once it has them.
        // Until the user scrolls it himself.
        property bool userMoved: false
        property bool placing: false
        onMovementStarted: userMoved = true
        function place() {
            if (placing || userMoved || !root.popup || count === 0 || height <= 0)
                return
            placing = true
            positionViewAtIndex(root.popup.startIndex, ListView.Beginning)
            placing = false
            opacity = 1
        }
        Component.onCompleted: place()
        onCountChanged: place()
        onHeightChanged: place()
        onContentHeightChanged: place()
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
