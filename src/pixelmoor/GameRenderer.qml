import QtQuick
import ZT.Ui

// A catalogue game's row: its preview, title, system and stars, the owner's nick; a click
// starts it, the cross deletes it.
Item {
    id: root
    property var game
    signal start()
    signal remove()
    readonly property bool over: mouse.containsMouse
    width: 360
    height: 102
    z: over ? 1 : 0

    Rectangle {
        anchors.fill: parent
        color: root.over ? "#eeeeee" : "#ffffff"
        border.color: root.over ? "#dddddd" : "#ececec"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.start()
    }
    ImageSimple {
        objectName: "preview"
        x: 6
        y: 6
        width: 120
        height: 90
        url: root.game ? root.game.previewURL : ""
    }
    Column {
        x: 136
        y: 10
        width: root.width - 136 - 36
        spacing: 4
        Text {
            objectName: "gameTitle"
            width: parent.width
            elide: Text.ElideRight
            text: root.game ? root.game.title : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        Text {
            objectName: "gameSystem"
            text: root.game ? root.game.system.toUpperCase() + " · " + root.game.region.toUpperCase() : ""
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        IconFontello {
            objectName: "gameStars"
            text: root.game ? root.game.stars : ""
            color: "#f0a020"
            font.pixelSize: 14
        }
        Text {
            objectName: "ownerNick"
            width: parent.width
            elide: Text.ElideRight
            text: root.game && root.game.ownerUser ? root.game.ownerUser.nick : ""
            textFormat: Text.PlainText
            color: UiStyle.link
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
    }
    IconFontello {
        objectName: "deleteIcon"
        visible: root.over
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        text: "\ue800"
        color: UiStyle.textMuted
        font.pixelSize: 14
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            cursorShape: Qt.PointingHandCursor
            onClicked: root.remove()
        }
    }
}
