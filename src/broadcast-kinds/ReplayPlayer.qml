import QtQuick
import ZT.BroadcastKinds
import ZT.Media
import ZT.Ui
import ZT.Utils

// The replay player (DisplayBoxVOD) as the replay popup holds it: the recording whole on a
// dark ground, a spinner while the stream fills, the not-found line and the volume control.
// The popup sets broadcastId; `vod` is the player object.
Item {
    id: root
    objectName: "replayPlayer"
    property alias broadcastId: vod.broadcastId
    readonly property alias vod: vod
    readonly property QtObject player: vod
    clip: true

    DisplayBoxVOD {
        id: vod
        areaWidth: root.width
        areaHeight: root.height
        onBroadcastIdChanged: build()
    }
    Component.onCompleted: {
        vod.build()
        vod.onStage = true
    }
    Component.onDestruction: vod.onStage = false

    Rectangle { anchors.fill: parent; color: "#101114" }
    VideoFrameItem {
        objectName: "video"
        x: vod.videoX
        y: vod.videoY
        width: vod.videoWidth
        height: vod.videoHeight
        visible: vod.videoVisible
        source: vod.frameSource
        fillMode: VideoFrameItem.Stretch
    }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: !vod.notFound && !vod.paused && !vod.isComplete && (!vod.isPlay || !vod.videoVisible)
    }
    Text {
        objectName: "notFoundLabel"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: vod.notFound
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: (Str.revision, Str.getBase("replay_not_found"))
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
        control: vod.butSound
    }
}
