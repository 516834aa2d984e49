import QtQuick
import ZT.Layout.Popup

// The ten cat animations of the preloader graphic, one per clip number; nominal size
// 120 by 104.
Item {
    id: clip
    property int number: 0
    implicitWidth: 120
    implicitHeight: 104
    readonly property var furs: ["#f0a34a", "#9aa3ad", "#3b3b40", "#e8d5b5", "#c9772a",
                                 "#f3f0ea", "#8d6e63", "#f0a34a", "#b0bec5", "#ffcc80"]
    readonly property var darks: ["#c9772a", "#6d7782", "#1e1e22", "#c4a77f", "#8e4f16",
                                  "#d8d2c6", "#5d4037", "#b86a22", "#78909c", "#e0a050"]
    // The motion of each clip: bob, sway, breathe or blink.
    readonly property int motion: number % 4

    Item {
        id: body
        width: parent.width
        height: parent.height
        transformOrigin: Item.Bottom

        // the tail and the body behind the head
        Rectangle {
            id: tail
            x: parent.width * 0.76
            y: parent.height * 0.42
            width: parent.width * 0.085
            height: parent.height * 0.46
            radius: width / 2
            color: clip.darks[clip.number]
            transformOrigin: Item.Bottom
            RotationAnimation on rotation {
                from: 8; to: 38; duration: 700 + clip.number * 40
                loops: Animation.Infinite; easing.type: Easing.InOutSine
                running: clip.visible
            }
        }
        Rectangle {
            x: parent.width * 0.2
            y: parent.height * 0.52
            width: parent.width * 0.6
            height: parent.height * 0.46
            radius: height / 2
            color: clip.furs[clip.number]
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height * 0.5
                width: parent.width * 0.42
                height: parent.height * 0.46
                radius: width / 2
                color: "#fff3e6"
                opacity: 0.9
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                spacing: parent.width * 0.16
                Rectangle { width: clip.width * 0.13; height: clip.height * 0.09; radius: height / 2; color: tail.color }
                Rectangle { width: clip.width * 0.13; height: clip.height * 0.09; radius: height / 2; color: tail.color }
            }
        }
        CatFace {
            id: face
            width: parent.width * 0.8
            height: parent.height * 0.72
            x: parent.width * 0.1
            fur: clip.furs[clip.number]
            furDark: clip.darks[clip.number]
            mood: clip.number === 5 ? "sleepy" : "happy"
        }
    }

    SequentialAnimation {
        running: clip.visible && clip.motion === 0
        loops: Animation.Infinite
        NumberAnimation { target: body; property: "y"; to: -6; duration: 420; easing.type: Easing.OutQuad }
        NumberAnimation { target: body; property: "y"; to: 0; duration: 420; easing.type: Easing.InQuad }
    }
    SequentialAnimation {
        running: clip.visible && clip.motion === 1
        loops: Animation.Infinite
        NumberAnimation { target: body; property: "rotation"; to: -6; duration: 600; easing.type: Easing.InOutSine }
        NumberAnimation { target: body; property: "rotation"; to: 6; duration: 600; easing.type: Easing.InOutSine }
    }
    SequentialAnimation {
        running: clip.visible && clip.motion === 2
        loops: Animation.Infinite
        NumberAnimation { target: body; property: "scale"; to: 1.05; duration: 800; easing.type: Easing.InOutSine }
        NumberAnimation { target: body; property: "scale"; to: 1.0; duration: 800; easing.type: Easing.InOutSine }
    }
    SequentialAnimation {
        running: clip.visible && clip.motion === 3
        loops: Animation.Infinite
        PauseAnimation { duration: 1600 }
        NumberAnimation { target: face; property: "blink"; to: 1; duration: 90 }
        NumberAnimation { target: face; property: "blink"; to: 0; duration: 120 }
    }
}
