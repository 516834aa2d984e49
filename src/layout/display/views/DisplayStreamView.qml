import QtQuick
import QtQuick.Window
import ZT.App
import ZT.Display
import ZT.Ui
import ZT.Utils

// The room's video area (the main layout's slot "stream"): the header with the owner, the
// title and the room's links, and below it the boxes; a spinner while loading, the empty-room
// and the lock notices in their states. The state is the area's own (ZTDisplayStream).
Rectangle {
    id: root
    objectName: "displayStream"
    property string kind: "stream"
    property string caption
    readonly property var layout: ZT.ztlayout
    readonly property ZTDisplayStream area: layout.stream
    readonly property string areaState: area.currentState
    readonly property bool showsVideo: areaState === "my" || areaState === "other" || areaState === "loading"
    color: "#101114"

    HoverHandler { onHoveredChanged: root.area.isMouseOver = hovered }

    // The header row.
    Rectangle {
        id: header
        objectName: "header"
        visible: root.areaState === "my" || root.areaState === "other"
        width: parent.width
        height: visible ? 36 : 0
        color: "#1d1f24"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ZTUserNick {
                objectName: "ownerNick"
                anchors.verticalCenter: parent.verticalCenter
                user: root.area.ownerUser
                textColor: "#ffffff"
                textOnlineColor: "#ffffff"
            }
            Text {
                id: descrTxt
                objectName: "descrTxt"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, header.width - 260)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: root.area.currentBroadcast ? (Str.revision, root.area.getTitle(root.area.title, root.area.currentBroadcast)) : ""
                color: descrArea.containsMouse ? "#ffffff" : "#b5b9c2"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                MouseArea {
                    id: descrArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.area.onDescriptionClick()
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Text {
                objectName: "stopGame"
                visible: root.area.gameRunning && root.area.isMyRoom
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("stop_game"))
                textFormat: Text.PlainText
                color: "#f0a34a"
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.area.onStopGameClick() }
            }
            Text {
                objectName: "join"
                visible: !root.area.isMyRoom
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("join_broadcast"))
                textFormat: Text.PlainText
                color: joinArea.containsMouse ? "#ffffff" : "#9a9ea8"
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                MouseArea {
                    id: joinArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.area.onJoinClick()
                }
            }
            Text {
                objectName: "timeTable"
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("time_table"))
                textFormat: Text.PlainText
                color: ttArea.containsMouse ? "#ffffff" : "#9a9ea8"
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                MouseArea {
                    id: ttArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.area.onTimeTableClick()
                }
            }
            IconFontello {
                id: fullScreenBtn
                objectName: "fullScreenBtn"
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue806"
                color: "#ffffff"
                font.pixelSize: 16
                opacity: fsArea.containsMouse ? 1 : 0.6
                MouseArea {
                    id: fsArea
                    anchors.fill: parent
                    anchors.margins: -6
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.area.setFullScreen(!root.area.fullScreen)
                }
            }
        }
    }

    // The round's vote counter under the header (a view of the rounds, when installed).
    Loader {
        id: roundCounter
        objectName: "roundCounterSlot"
        y: header.height
        width: parent.width
        height: item && header.visible ? 4 : 0
        active: header.visible
        source: root.layout && root.layout.hasView("roundCounter") ? root.layout.slotUrl("roundCounter") : ""
    }
    // The room action bar under the video (a view of the rounds, when installed).
    Loader {
        id: roundsBar
        objectName: "roundsBarSlot"
        anchors.bottom: parent.bottom
        width: parent.width
        height: item && root.showsVideo ? 40 : 0
        visible: root.showsVideo
        source: root.layout && root.layout.hasView("roundsBar") ? root.layout.slotUrl("roundsBar") : ""
    }
    Binding {
        target: roundsBar.item
        property: "area"
        value: root.area
        when: roundsBar.status === Loader.Ready
    }

    // The video part: the boxes, moved to the window's top level while full screen.
    Item {
        id: boxesContainer
        objectName: "boxesContainer"
        y: header.height + roundCounter.height
        width: parent.width
        height: parent.height - y - roundsBar.height
        DisplayBoxes {
            id: display
            objectName: "display"
            boxes: root.area.boxes
            visible: root.showsVideo
            parent: root.area.fullScreen && root.Window.window ? root.Window.window.contentItem : boxesContainer
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            z: root.area.fullScreen ? 1000 : 0
        }
        // The room owner's placed presents while his room has no broadcast.
        StickerLayerView {
            objectName: "otherEmptyStickers"
            anchors.fill: parent
            clip: true
            stickerLayer: root.areaState === "otherEmpty" ? root.area.stickers : null
        }
    }
    Connections {
        target: root.area
        function onFullScreenChanged() {
            var w = root.Window.window
            if (w)
                w.visibility = root.area.fullScreen ? Window.FullScreen : Window.Windowed
        }
    }
    Connections {
        target: root.Window.window
        ignoreUnknownSignals: true
        function onVisibilityChanged(v) {
            if (root.area.fullScreen && v !== Window.FullScreen)
                root.area.setFullScreen(false)
        }
    }

    // The room's game controls (a view of the games, when they are installed), over the video.
    Loader {
        id: gameControls
        objectName: "gameControls"
        visible: root.areaState !== "lockFriends" && root.areaState !== "lockInvites"
        anchors.left: parent.left
        anchors.bottom: roundsBar.top
        anchors.margins: 12
        z: 10
        source: root.layout && root.layout.hasView("gameControls") ? root.layout.slotUrl("gameControls") : ""
    }
    Binding {
        target: gameControls.item
        property: "area"
        value: root.area
        when: gameControls.status === Loader.Ready
    }

    Preloader {
        objectName: "loading"
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.areaState === "loading"
    }

    // Another user's room without a broadcast.
    Column {
        objectName: "otherEmpty"
        visible: root.areaState === "otherEmpty"
        anchors.centerIn: parent
        spacing: 10
        IconFontello {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue803"
            color: "#5a5e68"
            font.pixelSize: 48
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("room_is_empty"))
            textFormat: Text.PlainText
            color: "#b5b9c2"
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
    }

    // A room that refused entry.
    Column {
        objectName: "lock"
        visible: root.areaState === "lockFriends" || root.areaState === "lockInvites"
        anchors.centerIn: parent
        spacing: 10
        IconFontello {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue807"
            font.pixelSize: 48
            color: {
                var owner = root.area.ownerUser
                var c = root.area.getColor(owner ? owner.lock : 0)
                return Qt.rgba(((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255, 1)
            }
        }
        Text {
            objectName: "lockText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 40)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: root.areaState === "lockFriends" ? (Str.revision, Str.getBase("room_for_friends_only"))
                                                  : (Str.revision, Str.getBase("room_for_invited_only"))
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
    }
}
