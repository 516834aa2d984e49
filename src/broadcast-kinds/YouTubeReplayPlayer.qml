import QtQuick
import ZT.BroadcastKinds
import ZT.Ui

// The hosted video as a replay popup holds it (YouTubeDisplay): the player's page on a dark
// ground, a spinner until the player is ready, and the volume control. The popup sets
// videoID; `player` is the player object.
Item {
    id: root
    objectName: "youtubeReplayPlayer"
    property alias videoID: display.videoID
    property string broadcastId
    property var broadcast
    property bool isPlayerPopUp
    readonly property QtObject player: display
    clip: true

    YouTubeDisplay { id: display }
    Component.onCompleted: {
        display.resize(width, height)
        display.onStage = true
    }
    Component.onDestruction: display.clear()
    onWidthChanged: display.resize(width, height)
    onHeightChanged: display.resize(width, height)

    Rectangle { anchors.fill: parent; color: "#101114" }
    Loader {
        objectName: "playerPage"
        anchors.fill: parent
        active: display.hasPage
        source: active ? "YouTubeWebView.qml" : ""
        onLoaded: {
            item.host = display
            item.address = display.pageUrl
        }
    }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: !display.hasPlayer && display.hasPage
    }
    SoundButton {
        objectName: "sound"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        control: display.butSound
    }
}
