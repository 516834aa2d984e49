import QtQuick
import ZT.Ui

// Chat lines stacked in columns, each column a room's rows drawn by SmartTextItem.
Rectangle {
    id: root
    color: "#ffffff"

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 16

        Repeater {
            model: chatRooms
            delegate: ListView {
                required property var modelData
                width: (root.width - 20 - 16 * (chatRooms.length - 1)) / chatRooms.length
                height: parent.height
                interactive: false
                spacing: 2
                model: modelData.messages
                delegate: SmartTextItem {
                    required property var object
                    objectName: "line"
                    block: object
                    width: ListView.view.width
                }
            }
        }
    }
}
