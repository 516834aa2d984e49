import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Legions

// A legion's invitation: the inviting legion, join and ignore. Closing it any other way
// declines it.
ZTPopup {
    id: root
    readonly property var invite: popup
    readonly property var legion: invite ? invite.legion : null
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (invite ? invite.paddingTop + invite.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            objectName: "inviteTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("legion_invite_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
        }
        LegionCard {
            id: card
            legion: root.legion
        }
        LegionCardView {
            objectName: "inviteLegion"
            width: parent.width
            card: card
        }
        Text {
            objectName: "inviteText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("legion_invite_text"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            ZTRectbut {
                objectName: "joinBut"
                type: "success"
                label: (Str.revision, Str.getBase("legion_invite_join"))
                onClicked: root.invite.join()
            }
            ZTRectbut {
                objectName: "ignoreBut"
                type: "default"
                label: (Str.revision, Str.getBase("legion_invite_ignore"))
                onClicked: root.invite.ignore()
            }
        }
    }
}
