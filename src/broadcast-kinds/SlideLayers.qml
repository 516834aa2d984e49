import QtQuick
import ZT.Media

// The two layers of a slide show's picture (SlideImage): the one on top fades in over the
// other, which fades out. Off the stage the fades end at once.
Item {
    id: root
    property var slide
    readonly property int fadeMs: 700
    VideoFrameItem {
        objectName: "img1"
        anchors.fill: parent
        source: root.slide ? root.slide.img1 : null
        fillMode: VideoFrameItem.Fit
        z: root.slide && root.slide.firstOnTop ? 100 : 0
        opacity: root.slide && root.slide.firstOnTop ? 1 : 0
        Behavior on opacity { enabled: root.visible; NumberAnimation { duration: root.fadeMs; easing.type: Easing.InOutQuad } }
    }
    VideoFrameItem {
        objectName: "img2"
        anchors.fill: parent
        source: root.slide ? root.slide.img2 : null
        fillMode: VideoFrameItem.Fit
        z: root.slide && !root.slide.firstOnTop ? 100 : 0
        opacity: root.slide && !root.slide.firstOnTop ? 1 : 0
        Behavior on opacity { enabled: root.visible; NumberAnimation { duration: root.fadeMs; easing.type: Easing.InOutQuad } }
    }
}
