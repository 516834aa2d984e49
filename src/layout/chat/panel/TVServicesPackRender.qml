pragma ComponentBehavior: Bound

import QtQuick
import ZT.Chat.Panel
import ZT.Ui

// A seller's paid services in the chat: one row per service, lowest price first, each a
// coin, the price and the service's title as a link that opens it.
Item {
    id: root
    required property var object
    property ChatRender render
    objectName: "servicesPack"
    width: parent ? parent.width : 300
    height: wrapper.implicitHeight + 8

    Column {
        id: wrapper
        objectName: "wrapper"
        y: 2
        width: parent.width
        Repeater {
            model: root.render ? root.render.serviceRows(root.object.item) : []
            delegate: Row {
                id: serviceRow
                required property var modelData
                objectName: "tvServiceItem"
                height: 24
                spacing: 1
                leftPadding: 6
                IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 13 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: serviceRow.modelData.price + " "
                    textFormat: Text.PlainText
                    color: "#B33F00"
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Link {
                    anchors.verticalCenter: parent.verticalCenter
                    text: serviceRow.modelData.title
                    onClicked: root.render.openService(serviceRow.modelData.service)
                }
            }
        }
    }
}
