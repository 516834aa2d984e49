import QtQuick
import ZT.BroadcastKinds
import ZT.Media
import ZT.Ui

// A VK video's box (DisplayBoxVK): the video whole on black over a spinner, the line shown
// when no file plays, the owner's nick, the time and the state's buttons.
Item {
    id: root
    objectName: "displayBoxVK"
    property var box
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false

    Rectangle { anchors.fill: parent; color: "#000000" }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.box && !root.box.videoVisible && !root.box.statusVisible
    }
    BoxNotice {
        objectName: "statusLabel"
        box: root.box
        anchors.centerIn: parent
        width: root.width - 24
    }
    Item {
        objectName: "wrapper"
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
    BoxFooter { id: footer; box: root.box; sound: root.box ? root.box.butSound : null }
    Text {
        objectName: "infoLabel"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        visible: root.box && root.box.currentState !== "loading"
        text: root.box ? root.box.timeText : ""
        textFormat: Text.PlainText
        color: "#ffffff"
        style: Text.Outline
        styleColor: "#80000000"
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
}
