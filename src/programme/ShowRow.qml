import QtQuick
import ZT.Ui

// One show in a list: the owner's picture, the title (underlined under the pointer), the
// weekly pattern with the local times, the length and the stars.
Rectangle {
    id: row
    property var show: null
    property bool showOwner: true
    signal clicked()
    implicitHeight: 70
    radius: 4
    color: area.containsMouse ? "#F3F6FA" : "#FFFFFF"
    border.color: area.containsMouse ? "#C9D6E6" : UiStyle.rule

    Avatar {
        id: avatar
        x: 10
        width: 50
        height: 50
        anchors.verticalCenter: parent.verticalCenter
        user: row.show ? row.show.owner : null
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: stars.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "titleTxt"
            width: parent.width
            text: row.show ? row.show.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            font.underline: area.containsMouse
        }
        Text {
            width: parent.width
            text: row.show ? row.show.workString : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Text {
            width: parent.width
            visible: row.showOwner
            text: row.show && row.show.owner ? row.show.owner.nick + " · " + row.show.durationString : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
    }
    IconFontello {
        id: stars
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.show ? row.show.stars : ""
        color: "#F2A600"
        font.pixelSize: 11
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
