import QtQuick
import ZT.Display
import ZT.Media
import ZT.Ui
import ZT.Utils

// The mini live box (DisplayBoxLiveMini): a background, a spinner while it has no broadcast,
// the picture holder (preview under the video) covering the box, and the camera notice.
Item {
    id: root
    objectName: "displayBoxLiveMini"
    property var box
    // The box this view put on stage; a Loader sets `box` after the view is complete.
    property var shownBox: null
    clip: true
    function attach() {
        if (root.shownBox && root.shownBox !== root.box)
            root.shownBox.onStage = false
        root.shownBox = root.box
        if (root.box) { root.box.setSize(root.width, root.height); root.box.onStage = true }
    }
    Component.onCompleted: root.attach()
    onBoxChanged: root.attach()
    Component.onDestruction: if (root.shownBox) root.shownBox.onStage = false
    onWidthChanged: if (box) box.setSize(width, height)
    onHeightChanged: if (box) box.setSize(width, height)

    Rectangle { anchors.fill: parent; color: "#1d1f24" }

    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.box && root.box.currentState === "loading"
    }

    Item {
        objectName: "wrapper"
        x: root.box ? root.box.wrapperX : 0
        y: root.box ? root.box.wrapperY : 0
        width: root.box ? root.box.wrapperWidth : 0
        height: root.box ? root.box.wrapperHeight : 0
        VideoFrameItem {
            objectName: "preview"
            anchors.fill: parent
            visible: root.box && root.box.hasPreview
            source: root.box ? root.box.previewSource : null
            fillMode: VideoFrameItem.Stretch
        }
        VideoFrameItem {
            objectName: "video"
            anchors.fill: parent
            visible: root.box && root.box.videoVisible
            source: root.box ? root.box.frameSource : null
            fillMode: VideoFrameItem.Stretch
            mirrored: root.box ? root.box.mirrored : false
        }
    }

    Text {
        objectName: "cameraText"
        visible: root.box && (root.box.currentState === "cameraMuted" || root.box.currentState === "cameraNeedPermission")
        anchors.centerIn: parent
        width: root.width - 12
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: !root.box ? "" : root.box.currentState === "cameraMuted" ? (Str.revision, Str.getBase("camera_denied"))
                                                                        : (Str.revision, Str.getBase("camera_allow_access"))
        color: "#ffffff"
        font.family: UiStyle.fontFamily
        font.pixelSize: 11
    }
}
