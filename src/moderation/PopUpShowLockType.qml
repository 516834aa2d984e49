import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// Who may enter another user's room: his nick, the lock and the mode's text.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var notice: popup
    state: notice ? notice.currentState : "public"
    states: [
        State { name: "public" },
        State { name: "friends" },
        State { name: "invites" }
    ]

    Column {
        id: column
        width: parent.width
        spacing: 8
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text {
                objectName: "lockNoticeMark"
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue807"
                font.family: "Fontello"
                font.pixelSize: 26
                color: root.notice ? root.notice.colorName : "#444444"
            }
            ZTUserNick {
                objectName: "lockNoticeNick"
                anchors.verticalCenter: parent.verticalCenter
                user: root.notice ? root.notice.user : null
                fontSize: 15
            }
        }
        Text {
            objectName: "lockNoticeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, root.state === "friends" ? Str.getBase("lock_notice_friends")
                                 : root.state === "invites" ? Str.getBase("lock_notice_invites")
                                 : Str.getBase("lock_notice_public"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
}
