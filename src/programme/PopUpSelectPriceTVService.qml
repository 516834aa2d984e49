pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Layout.Popup

// The editor's price list: one row per price, tinted under the pointer.
ZTPopup {
    id: root
    implicitWidth: popup ? popup.width : 220
    implicitHeight: popup ? popup.height : 400

    ListView {
        id: list
        objectName: "priceList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.popup ? root.popup.dataProvider : []
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "priceRow_" + row.modelData.value
            width: ListView.view.width
            height: 39
            z: area.containsMouse ? 1000 : 0
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: -1
                color: area.containsMouse ? "#EEEEEE" : "#FFFFFF"
                border.color: area.containsMouse ? "#DDDDDD" : "#EDEEF0"
            }
            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                }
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
