import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Who may enter the own room: three modes, clearing the room's chat and the invitations.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var locks: popup

    Column {
        id: column
        width: parent.width
        spacing: 8
        Row {
            spacing: 8
            Text {
                objectName: "lockMark"
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue807"
                font.family: "Fontello"
                font.pixelSize: 26
                color: root.locks ? root.locks.colorName : "#444444"
            }
            Text {
                objectName: "lockSelectTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("lock_select_title"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 16
                font.bold: true
            }
        }
        ZTRectbut {
            objectName: "lockChoice0"
            width: column.width
            type: root.locks && root.locks.lock !== 1 && root.locks.lock !== 2 ? "primary" : "default"
            coinVisible: false
            label: (Str.revision, Str.getBase("lock_public"))
            onClicked: root.locks.choose(0)
        }
        ZTRectbut {
            objectName: "lockChoice2"
            width: column.width
            type: root.locks && root.locks.lock === 2 ? "primary" : "default"
            coinVisible: false
            label: (Str.revision, Str.getBase("lock_friends"))
            onClicked: root.locks.choose(2)
        }
        ZTRectbut {
            objectName: "lockChoice1"
            width: column.width
            type: root.locks && root.locks.lock === 1 ? "primary" : "default"
            coinVisible: false
            label: (Str.revision, Str.getBase("lock_invites"))
            onClicked: root.locks.choose(1)
        }
        ZTRectbut {
            objectName: "clearMyChat"
            width: column.width
            type: "warning"
            coinVisible: false
            label: (Str.revision, Str.getBase("lock_clear_my_chat"))
            onClicked: root.locks.clearMyChat()
        }
        Link {
            objectName: "lockInvitations"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("lock_invitations"))
            onClicked: root.locks.showInvites()
        }
    }
}
