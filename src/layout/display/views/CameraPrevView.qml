import QtQuick
import ZT.Display
import ZT.Media
import ZT.Ui

// A user's camera thumbnail (CameraPrev): his preview, or a camera glyph while there is none;
// the frame lights while hovered, and a click enters his room.
Item {
    id: root
    objectName: "cameraPrev"
    property alias user: prev.user
    property alias preview: prev.preview
    property alias autoLoad: prev.autoLoad
    readonly property alias model: prev
    implicitWidth: 120
    implicitHeight: 90
    state: prev.currentState
    states: [
        State { name: "normal" },
        State { name: "over" }
    ]

    CameraPrev { id: prev }

    Rectangle {
        anchors.fill: parent
        color: "#1d1f24"
        border.width: 2
        border.color: root.state === "over" ? "#5b9bd5" : "#2B2D31"
        clip: true
        VideoFrameItem {
            objectName: "previewPicture"
            anchors.fill: parent
            anchors.margins: 2
            visible: prev.hasPicture
            source: prev.picture
            fillMode: VideoFrameItem.Cover
        }
        IconFontello {
            objectName: "noCamera"
            anchors.centerIn: parent
            visible: !prev.hasPicture
            text: "\ue803"
            color: "#4a4d55"
            font.pixelSize: 28
        }
    }
    HoverHandler { onHoveredChanged: prev.setHovered(hovered); cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: prev.click() }
}
