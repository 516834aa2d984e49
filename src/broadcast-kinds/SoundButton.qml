import QtQuick
import ZT.Ui

// A mute button over a box: a ZTSound (a stream slot's mute) or a YoutubeSound (a player's).
Item {
    id: root
    property var control
    readonly property bool muted: control ? (control.muted !== undefined ? control.muted : control.mute) : false
    width: 32
    height: 32
    visible: control ? control.showed : false
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.containsMouse ? "#428bca" : Qt.rgba(0, 0, 0, 0.55)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.45)
    }
    IconFontello {
        anchors.centerIn: parent
        text: "\ue814"
        color: "#ffffff"
        font.pixelSize: 15
        opacity: root.muted ? 0.45 : 1
    }
    Rectangle {
        objectName: "muteMark"
        visible: root.muted
        anchors.centerIn: parent
        width: 20
        height: 2
        rotation: -45
        color: "#d9534f"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.control) root.control.click()
    }
}
