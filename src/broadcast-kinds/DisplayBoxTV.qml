import QtQuick
import ZT.BroadcastKinds
import ZT.Media
import ZT.Ui

// A TV channel's box (DisplayBoxTV): the picture whole on black, a spinner until the stream
// reports its size, the owner's nick and the state's buttons.
Item {
    id: root
    objectName: "displayBoxTV"
    property var box
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false

    Rectangle { anchors.fill: parent; color: "#000000" }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.box && !root.box.videoVisible && root.box.notice === ""
    }
    BoxNotice { box: root.box; anchors.centerIn: parent; width: root.width - 24 }
    Item {
        id: videoContainer
        objectName: "videoContainer"
        anchors.fill: parent
        VideoFrameItem {
            objectName: "video"
            x: root.box ? root.box.videoX : 0
            y: root.box ? root.box.videoY : 0
            width: root.box ? root.box.videoWidth : 0
            height: root.box ? root.box.videoHeight : 0
            visible: root.box && root.box.videoVisible
            source: root.box ? root.box.frameSource : null
            fillMode: VideoFrameItem.Stretch
        }
        MouseArea { anchors.fill: parent; onClicked: root.box.clicked() }
    }
    BoxFooter { box: root.box; sound: root.box ? root.box.butSound : null }
}
