import QtQuick
import ZT.Chat.Panel
import ZT.Ui

// The wide row of the user list, 50 px high: the round picture, the nick with its role or
// fame icon, the ban mark and the broadcast mark. The row takes the click as a whole; under
// the pointer it turns light grey with a border and is raised above its neighbours.
Item {
    id: root
    required property var object
    property BoxChatUsers box
    objectName: "userRow"
    readonly property string look: row.look
    width: ListView.view ? ListView.view.width : 200
    height: 50
    z: hover.hovered ? 1 : 0

    BoxChatUserRow { id: row; user: root.object }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: row.setOver(hovered)
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: hover.hovered ? "#EEEEEE" : "transparent"
        border.color: hover.hovered ? "#DDDDDD" : "transparent"
    }

    BitmapShape {
        id: circle
        objectName: "circle"
        x: 8
        width: 36
        height: 36
        anchors.verticalCenter: parent.verticalCenter
        circle: true
        image: row.picture // qmllint disable type
        fillColor: row.look.startsWith("loading") ? UiStyle.loadingFill : "transparent"
    }

    ZTUserNick {
        id: nick
        objectName: "nick"
        anchors.left: circle.right
        anchors.leftMargin: 8
        anchors.right: marks.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        user: root.object
        interactive: false
    }

    Row {
        id: marks
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        IconFontello {
            objectName: "banMark"
            visible: root.object !== null && root.object.banTime > 0
            text: "\ue80d"
            color: "#CC0000"
            font.pixelSize: 13
        }
        IconFontello {
            objectName: "broadcastMark"
            opacity: row.broadcasting ? 1 : 0
            text: "\ue80e"
            color: "#E8473A"
            font.pixelSize: 13
        }
    }

    TapHandler { onTapped: root.box.rowClicked(root.object) }
}
