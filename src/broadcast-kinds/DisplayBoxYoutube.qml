import QtQuick
import ZT.BroadcastKinds
import ZT.Ui

// A hosted video's box (DisplayBoxYoutube): the player's page on black, a spinner until the
// player is ready, the time played and the state's buttons. The page takes no pointer
// input: a click anywhere on the box is the box's.
Item {
    id: root
    objectName: "displayBoxYoutube"
    property var box
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false

    Rectangle { anchors.fill: parent; color: "#000000" }
    Loader {
        id: page
        objectName: "playerPage"
        anchors.fill: parent
        active: root.box ? root.box.hasPage : false
        source: active ? "YouTubeWebView.qml" : ""
        onLoaded: {
            item.host = root.box
            item.address = root.box.pageUrl
        }
    }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.box && !root.box.player && root.box.notice === ""
    }
    BoxNotice { box: root.box; anchors.centerIn: parent; width: root.width - 24 }
    MouseArea { objectName: "clickArea"; anchors.fill: parent; onClicked: root.box.clicked() }
    BoxFooter { box: root.box; sound: root.box ? root.box.butSound : null }
    Rectangle {
        objectName: "timeLabel"
        x: 6
        y: 6
        visible: root.box && root.box.controls.indexOf("time") >= 0
        width: time.implicitWidth + 12
        height: 22
        radius: 3
        color: Qt.rgba(0, 0, 0, 0.55)
        Text {
            id: time
            anchors.centerIn: parent
            text: root.box ? root.box.timeLabel : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: "#ffffff"
        }
    }
}
