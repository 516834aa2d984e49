import QtQuick
import ZT.Media
import ZT.Pixelmoor
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// A console game's box (DisplayBoxNesGame): the game's picture below its 40-pixel bar with the
// two seats, the sound toggle, the settings and the close button; the status while the game
// loads or waits for its first state.
Item {
    id: root
    objectName: "displayBoxNesGame"
    property var box
    readonly property string boxState: box ? box.currentState : "loading"
    readonly property bool playing: boxState === "my" || boxState === "other"
    clip: true
    focus: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false
    onActiveFocusChanged: if (box) { if (activeFocus) box.focusIn(); else box.focusOut() }
    Connections {
        target: root.box
        function onFocusWanted() { root.forceActiveFocus() }
        // On the stage with nothing else holding the focus, the box takes it back.
        function onFocusBackAsked() {
            if (!root.Window.activeFocusItem || root.Window.activeFocusItem === root.Window.contentItem)
                root.forceActiveFocus()
        }
    }

    Rectangle { anchors.fill: parent; color: "#101216" }
    MouseArea {
        anchors.fill: parent
        onClicked: { root.forceActiveFocus(); root.box.clicked() }
    }
    VideoFrameItem {
        objectName: "picture"
        visible: root.playing && root.box && root.box.hasEmulator
        x: root.box ? root.box.picture.x : 0
        y: root.box ? root.box.picture.y : 0
        width: root.box ? root.box.picture.width : 0
        height: root.box ? root.box.picture.height : 0
        fillMode: VideoFrameItem.Stretch
        source: root.box ? root.box.frames : null
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 10
        visible: !root.playing
        Preloader {
            objectName: "preloader"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            color: "#ffffff"
            showed: root.box !== null && root.box !== undefined && root.box.errorText === ""
        }
        Text {
            objectName: "loadTxt"
            width: parent.width
            visible: root.boxState === "gameLoading"
            readonly property string key: root.box ? root.box.loadTxt : ""
            text: (Str.revision, key === "sync_via_server" ? Str.getBase("sync_via_server")
                                 : key === "p2p_not_available" ? Str.getBase("p2p_not_available")
                                 : key === "sync" ? Str.getBase("sync") : "")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#ffffff"
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "errorText"
            width: parent.width
            visible: text !== ""
            text: root.box ? root.box.errorText : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#ffb0a0"
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
    Rectangle {
        id: gameBar
        objectName: "gameBar"
        width: parent.width
        height: 40
        visible: root.box ? root.box.gameBarVisible : false
        color: "#cc1c1f26"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - tools.width - 22
            clip: true
            spacing: 10
            NesGameSeat {
                anchors.verticalCenter: parent.verticalCenter
                box: root.box
                first: true
            }
            NesGameSeat {
                anchors.verticalCenter: parent.verticalCenter
                box: root.box
                first: false
            }
            ButFlatBlack {
                objectName: "leaveSeat"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.box !== null && root.box.mySeat !== ""
                label: (Str.revision, Str.getBase("nesgame_leave_seat"))
                onClicked: root.box.removePlayer()
            }
        }
        Row {
            id: tools
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            NesGameSound {
                objectName: "butSound"
                visible: root.boxState !== "loading"
                mute: root.box ? root.box.mute : false
                onChangeVolume: function(muted) { root.box.onChangeVolume(muted) }
            }
            ButSettings {
                objectName: "butSettings"
                visible: root.playing
                onClicked: root.box.openSettings()
            }
            ButCross {
                objectName: "closeBut"
                color: "#ffffff"
                colorOver: "#ffc8b8"
                onClicked: root.box.onCloseClick()
            }
        }
    }
}
