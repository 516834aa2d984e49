import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Media
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// What the own broadcast brought in: coins, fame, likes, how long it ran, the new fans, its
// picture, and the share and replay buttons where the client has those popups.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var stats: popup

    component Line: Text {
        width: parent.width
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
        color: "#2b2d33"
    }

    Column {
        id: column
        width: parent.width
        spacing: 10
        Line {
            objectName: "statsTitle"
            text: (Str.revision, Str.getBase("stats_title"))
            font.pixelSize: 18
            font.weight: Font.Medium
        }
        Line {
            objectName: "duration"
            text: root.stats ? root.stats.durationText : ""
            color: "#6b6f7a"
        }
        Line {
            objectName: "money"
            text: (Str.revision, Str.getBase("stats_money", [root.stats ? root.stats.money : 0]))
        }
        Line {
            objectName: "fameAndLikes"
            text: (Str.revision, Str.getBase("stats_fame", [root.stats ? root.stats.fame : 0]) + "    "
                   + Str.getBase("stats_likes", [root.stats ? root.stats.likes : 0]))
        }
        Link {
            objectName: "fansTxt"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.stats && root.stats.fansCount > 0
            text: root.stats ? root.stats.fansText : ""
            onClicked: root.stats.fansClick()
        }
        Rectangle {
            objectName: "preview"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 240
            height: 180
            color: "#1b1d22"
            VideoFrameItem {
                anchors.fill: parent
                visible: root.stats && root.stats.hasPicture
                source: root.stats ? root.stats.picture : null
                fillMode: VideoFrameItem.Fit
            }
            KindIcon {
                anchors.centerIn: parent
                visible: !root.stats || !root.stats.hasPicture
                kind: root.stats && root.stats.broadcast ? root.stats.broadcast.type : "live"
                color: "#5a5e68"
                width: 64
                height: 64
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            ZTRectbut {
                objectName: "shareButton"
                visible: root.stats && root.stats.canShare
                type: "primary"
                label: (Str.revision, Str.getBase("stats_share"))
                onClicked: root.stats.shareClick()
            }
            ZTRectbut {
                objectName: "replayButton"
                visible: root.stats && root.stats.canReplay
                type: "success"
                label: (Str.revision, Str.getBase("stats_replay"))
                onClicked: root.stats.replayClick()
            }
        }
    }
}
