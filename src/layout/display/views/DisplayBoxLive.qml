import QtQuick
import ZT.Media
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The live camera box (DisplayBoxLive): the picture holder (the preview under the video),
// which covers the box and can be dragged, the owner's nick and the buttons of the state.
Item {
    id: root
    objectName: "displayBoxLive"
    property var box
    readonly property var broadcast: box ? box.broadcast : null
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
            visible: root.box && root.box.hasPreview
            source: root.box ? root.box.previewSource : null
            fillMode: VideoFrameItem.Stretch
        }
        VideoFrameItem {
            id: video
            objectName: "video"
            anchors.fill: parent
            visible: root.box && root.box.videoVisible
            source: root.box ? root.box.frameSource : null
            fillMode: VideoFrameItem.Stretch
            mirrored: root.box ? root.box.mirrored : false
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
        visible: root.box && !root.box.videoVisible && !root.box.hasPreview && root.box.currentState !== "cameraMuted"
                 && root.box.currentState !== "cameraNeedPermission"
    }

    // The owner's nick over a shade at the bottom.
    Rectangle {
        id: shade
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
        }
    }
    ZTUserNick {
        objectName: "nick"
        x: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: Math.min(implicitWidth, root.width - settings.width - 24)
        user: root.broadcast ? root.broadcast.user : null
        textColor: "#ffffff"
        textOnlineColor: "#ffffff"
    }

    Text {
        objectName: "cameraText"
        visible: root.box && (root.box.currentState === "cameraMuted" || root.box.currentState === "cameraNeedPermission")
        anchors.centerIn: parent
        width: root.width - 24
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: !root.box ? "" : root.box.currentState === "cameraMuted" ? (Str.revision, Str.getBase("camera_denied"))
                                                                          : (Str.revision, Str.getBase("camera_allow_access"))
        color: "#ffffff"
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
    }

    // The buttons of the state.
    Row {
        id: settings
        objectName: "settings"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        spacing: 4
        readonly property var controls: root.box ? root.box.controls : []
        CameraFlipBut { objectName: "flip"; visible: settings.controls.indexOf("flip") >= 0 }
        ButSettings { objectName: "butSettings"; visible: settings.controls.indexOf("settings") >= 0 }
        Item {
            objectName: "butSound"
            visible: settings.controls.indexOf("sound") >= 0
            width: 32
            height: 32
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: soundArea.containsMouse ? "#428bca" : Qt.rgba(0, 0, 0, 0.55)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.45)
            }
            IconFontello {
                anchors.centerIn: parent
                text: "\ue814"
                color: "#ffffff"
                font.pixelSize: 15
                opacity: root.box && root.box.soundMuted ? 0.45 : 1
            }
            Rectangle {
                visible: root.box && root.box.soundMuted
                anchors.centerIn: parent
                width: 20
                height: 2
                rotation: -45
                color: "#d9534f"
            }
            MouseArea {
                id: soundArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.box.onSoundClick()
            }
        }
        CameraOffBut {
            objectName: "cameraOff"
            visible: settings.controls.indexOf("cameraOff") >= 0
            onClicked: root.box.onCameraOffClick()
        }
    }
}
