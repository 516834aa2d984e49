import QtQuick
import ZT.Ui
import ZT.Layout.User

// One candidate: the current broadcast's preview, else the avatar, and the nick. The
// picture rises by 6 px while the pointer is over the tile.
Item {
    id: root
    property QtObject user
    property string previewSource
    signal picked()
    width: 110
    height: 104

    Item {
        id: frame
        width: parent.width
        height: 76
        clip: true
        Rectangle {
            anchors.fill: preview
            color: UiStyle.loadingFill
            visible: preview.status !== Image.Ready
        }
        Image {
            id: preview
            objectName: "preview"
            width: parent.width
            height: parent.height
            fillMode: Image.PreserveAspectCrop
            source: root.previewSource
            NumberAnimation on y { id: mover; running: false; duration: 150; easing.type: Easing.OutQuad }
        }
    }
    ZTUserNick {
        id: nick
        objectName: "userNick"
        anchors.top: frame.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        user: root.user
        rowHovered: hover.hovered
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            mover.stop()
            mover.to = hovered ? -6 : 0
            mover.start()
        }
    }
    TapHandler {
        onTapped: root.picked()
    }
}
