import QtQuick
import ZT.Ui

// The row of a user list: the round picture and the nick. itemData is the row's user.
Item {
    id: root
    property alias itemData: logic.data
    readonly property alias look: logic.look
    readonly property alias nick: nick
    // A row clicked as a whole: its children take no pointer, and the hand shows.
    property bool clickableRow: false
    width: parent ? parent.width : 240
    height: 48

    FriendItemLogic { id: logic }

    BitmapShape {
        id: circle
        objectName: "circle"
        x: 8
        width: 36
        height: 36
        anchors.verticalCenter: parent.verticalCenter
        circle: true
        image: logic.source // qmllint disable type
        fillColor: logic.look === "loading" ? UiStyle.loadingFill : "transparent"
    }

    ZTUserNick {
        id: nick
        objectName: "nick"
        anchors.left: circle.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        user: logic.data
        interactive: !root.clickableRow
        rowHovered: rowHover.hovered
    }

    // Anywhere over the row, the nick's own area included, the nick is underlined.
    HoverHandler {
        id: rowHover
        cursorShape: root.clickableRow ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
