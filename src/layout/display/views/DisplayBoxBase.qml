import QtQuick
import ZT.Ui

// A box of a kind without a view of its own: black, with the owner's nick.
Rectangle {
    id: root
    property var box
    color: "#000000"
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false
    ZTUserNick {
        x: 8
        y: root.height - height - 8
        user: root.box && root.box.broadcast ? root.box.broadcast.user : null
        textColor: "#ffffff"
        textOnlineColor: "#ffffff"
    }
}
