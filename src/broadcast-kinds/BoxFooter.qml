import QtQuick
import ZT.BroadcastKinds
import ZT.Ui

// The lower edge of a kind's box: a shade, the owner's nick and the buttons.
Item {
    id: root
    property var box
    property var sound
    anchors.fill: parent
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
        }
    }
    ZTUserNick {
        objectName: "nick"
        x: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: Math.min(implicitWidth, root.width - buttons.width - 24)
        user: root.box && root.box.broadcast ? root.box.broadcast.user : null
        textColor: "#ffffff"
        textOnlineColor: "#ffffff"
    }
    BoxButtons {
        id: buttons
        objectName: "settings"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        box: root.box
        sound: root.sound
    }
}
