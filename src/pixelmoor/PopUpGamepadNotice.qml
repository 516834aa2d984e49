import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's answer to the asker ("allow", "disallow") or the removal notice ("kickoff"):
// the owner and two lines; the allow notice's button hands the keys to the game.
ZTPopup {
    id: root
    readonly property string kind: popup ? popup.kind : "allow"
    readonly property var owner: popup ? popup.user : null
    implicitWidth: kind === "allow" ? 300 : 260
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 12
        Avatar {
            objectName: "ownerAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            user: root.owner
        }
        Text {
            objectName: "noticeText"
            width: parent.width
            readonly property var args: [root.owner ? root.owner.nick : ""]
            text: (Str.revision, root.kind === "allow" ? Str.getBase("nesgame_allow_p", args)
                                 : root.kind === "disallow" ? Str.getBase("nesgame_disallow_p", args)
                                 : Str.getBase("nesgame_kickoff_p", args))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        Text {
            objectName: "noticeHint"
            width: parent.width
            text: (Str.revision, root.kind === "allow" ? Str.getBase("nesgame_allow_hint")
                                 : root.kind === "disallow" ? Str.getBase("nesgame_disallow_hint")
                                 : Str.getBase("nesgame_kickoff_hint"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        ZTRectbut {
            objectName: "playButton"
            visible: root.kind === "allow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            type: "primary"
            label: (Str.revision, Str.getBase("nesgame_play"))
            onClicked: root.popup.play()
        }
    }
}
