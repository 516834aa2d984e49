import QtQuick
import ZT.Ui

// The game's sound toggle: 32 pixels wide, sound on or struck through; a release on it flips
// `mute` and tells `onChangeVolume`.
Item {
    id: root
    property bool mute: false
    signal changeVolume(bool muted)
    width: 32
    height: 32
    IconFontello {
        anchors.centerIn: parent
        text: "\ue814"
        color: "#ffffff"
        opacity: root.mute ? 0.45 : 1
        font.pixelSize: 20
    }
    Rectangle {
        objectName: "muteStroke"
        visible: root.mute
        anchors.centerIn: parent
        width: 24
        height: 2
        rotation: -45
        color: "#ff8070"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onReleased: function(mouse) {
            mouse.accepted = true
            root.changeVolume(!root.mute)
        }
    }
}
