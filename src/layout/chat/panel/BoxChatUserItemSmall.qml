import QtQuick
import ZT.Chat.Panel
import ZT.Ui

// The narrow row of the user list, 52 by 50 px: only the round picture, which grows to
// 44 px under the pointer. The row takes the click as a whole.
Item {
    id: root
    required property var object
    property BoxChatUsers box
    objectName: "userRowSmall"
    readonly property string look: row.look
    width: 52
    height: 50

    BoxChatUserRow { id: row; user: root.object }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: row.setOver(hovered)
    }

    BitmapShape {
        objectName: "circle"
        anchors.centerIn: parent
        width: hover.hovered ? 44 : 38
        height: width
        circle: true
        image: row.picture // qmllint disable type
        fillColor: row.look.startsWith("loading") ? UiStyle.loadingFill : "transparent"
        Behavior on width { NumberAnimation { duration: 100 } }
    }

    TapHandler { onTapped: root.box.rowClicked(root.object) }
}
