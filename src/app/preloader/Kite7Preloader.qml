import QtQuick
import ZT.Preloader

// The preloader graphic: the run's cat clip in the middle, a progress line under it and a
// status text, on the dark red-brown ground.
Item {
    id: root
    property alias bytesLoaded: logic.bytesLoaded
    property alias bytesTotal: logic.bytesTotal
    property alias scaleFactor: logic.scaleFactor
    property string text
    readonly property alias logic: logic

    onBytesLoadedChanged: logic.draw()
    onBytesTotalChanged: logic.draw()

    Kite7PreloaderLogic {
        id: logic
        w: root.width
        h: root.height
    }

    Rectangle {
        width: logic.w + 1
        height: logic.h + 1
        color: "#1a0407"
    }
    CatClip {
        id: clip
        objectName: "catClip"
        number: logic.clipNumber
        x: logic.clipX
        y: logic.clipY
        width: implicitWidth * logic.clipScale
        height: implicitHeight * logic.clipScale
    }
    Item {
        id: line
        objectName: "progressLine"
        visible: logic.lineVisible
        x: (logic.w - width) / 2
        y: logic.lineY
        width: logic.lineWidth + 2 * 4 * logic.scaleFactor
        height: 9 * logic.scaleFactor
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "#3a1217"
            border.width: 1
            border.color: "#5a2229"
        }
        Rectangle {
            x: 1 * logic.scaleFactor
            y: 2
            height: parent.height - 4
            width: Math.max(height, (parent.width - 2 * logic.scaleFactor) * logic.fraction)
            radius: height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: "#ffb347" }
                GradientStop { position: 1; color: "#ff7b39" }
            }
        }
    }
    Text {
        objectName: "preloaderText"
        x: 0
        y: logic.textY
        width: logic.w
        horizontalAlignment: Text.AlignHCenter
        text: root.text
        textFormat: Text.PlainText
        color: "#ffffff"
        font.family: "DejaVu Sans"
        font.pixelSize: 18 * logic.scaleFactor
        font.bold: true
        font.italic: true
    }
}
