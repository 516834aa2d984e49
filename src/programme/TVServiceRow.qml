import QtQuick
import ZT.Ui

// One service in a list: its title, its price in coins and the row's action. The whole row
// is one click target, tinted under the pointer.
Rectangle {
    id: row
    property var service: null
    property string actionText: ""
    signal clicked()
    implicitHeight: 52
    radius: 4
    color: area.containsMouse ? "#F3F6FA" : "#FFFFFF"
    border.color: area.containsMouse ? "#C9D6E6" : UiStyle.rule

    Text {
        id: title
        objectName: "serviceTitle"
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: price.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.service ? row.service.title : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
    }
    Row {
        id: price
        anchors.right: action.left
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14 }
        Text {
            objectName: "servicePrice"
            anchors.verticalCenter: parent.verticalCenter
            text: row.service ? String(row.service.price) : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
    }
    Text {
        id: action
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: row.actionText
        textFormat: Text.PlainText
        color: UiStyle.link
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
        font.underline: area.containsMouse
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
