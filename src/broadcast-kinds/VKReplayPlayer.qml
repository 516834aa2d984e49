import QtQuick
import ZT.BroadcastKinds
import ZT.Media
import ZT.Ui

// The VK video as the replay popup holds it (a DisplayBoxVK with isPlayerPopUp): from 0,
// seeking freely, whole on a dark ground, with a spinner while it loads, the line shown when
// no file plays and the volume control. The popup sets broadcast and isPlayerPopUp; `player`
// is the player object.
Item {
    id: root
    objectName: "vkReplayPlayer"
    property var broadcast: null
    property bool isPlayerPopUp: true
    readonly property QtObject player: vk
    clip: true

    DisplayBoxVK {
        id: vk
        isPlayerPopUp: root.isPlayerPopUp
        areaWidth: root.width
        areaHeight: root.height
        broadcast: root.broadcast
    }
    Component.onCompleted: vk.onStage = true
    Component.onDestruction: vk.onStage = false

    Rectangle { anchors.fill: parent; color: "#101114" }
    VideoFrameItem {
        objectName: "video"
        x: vk.videoX
        y: vk.videoY
        width: vk.videoWidth
        height: vk.videoHeight
        visible: vk.videoVisible
        source: vk.frameSource
        fillMode: VideoFrameItem.Stretch
    }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: !vk.statusVisible && !vk.paused && !vk.isComplete && !vk.videoVisible
    }
    Text {
        objectName: "statusLabel"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: vk.statusVisible
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: vk.notice
        textFormat: Text.PlainText
        color: "#ffffff"
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
    SoundButton {
        objectName: "butSound"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        control: vk.butSound
    }
}
