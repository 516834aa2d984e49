import QtQuick
import ZT.BroadcastKinds
import ZT.Media
import ZT.Ui

// A studio broadcast's box (DisplayBoxGdeck): the picture covers the box and can be dragged;
// a viewer sees the preview under it until frames come.
Item {
    id: root
    objectName: "displayBoxGdeck"
    property var box
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false

    Rectangle { anchors.fill: parent; color: "#000000" }
    Item {
        id: wrapper
        objectName: "wrapper"
        x: root.box ? root.box.wrapperX : 0
        y: root.box ? root.box.wrapperY : 0
        width: root.box ? root.box.wrapperWidth : 0
        height: root.box ? root.box.wrapperHeight : 0
        VideoFrameItem {
            objectName: "preview"
            anchors.fill: parent
            visible: root.box && root.box.hasPreview && !root.box.videoVisible
            source: root.box ? root.box.previewSource : null
            fillMode: VideoFrameItem.Stretch
        }
        VideoFrameItem {
            objectName: "video"
            anchors.fill: parent
            visible: root.box && root.box.videoVisible
            source: root.box ? root.box.frameSource : null
            fillMode: VideoFrameItem.Stretch
        }
    }
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => root.box.pointerPressed(mouse.x, mouse.y)
        onPositionChanged: (mouse) => root.box.pointerMoved(mouse.x, mouse.y)
        onReleased: root.box.pointerReleased()
        onClicked: root.box.clicked()
    }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.box && !root.box.videoVisible && !root.box.hasPreview
    }
    BoxFooter { box: root.box; sound: root.box ? root.box.butSound : null }
}
