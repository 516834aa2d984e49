import QtQuick
import ZT.BroadcastKinds
import ZT.Ui

// A slide show's box (DisplayBoxSlideShow): the slides cross-fade over a dark ground; a click
// on the box makes it current, and on the own current box moves to the next slide.
Item {
    id: root
    objectName: "displayBoxSlideShow"
    property var box
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false

    Rectangle { anchors.fill: parent; color: "#111318" }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: !root.box || !root.box.slideBitmap.hasSource
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.box.clicked()
    }
    SlideLayers {
        objectName: "slideBitmap"
        anchors.fill: parent
        slide: root.box ? root.box.slideBitmap : null
    }
    BoxFooter { box: root.box }
}
