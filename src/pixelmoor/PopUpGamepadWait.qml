import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The asker's wait for the owner's answer, with the time left and one button that closes it.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var owner: popup ? popup.user : null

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
            objectName: "waitText"
            width: parent.width
            text: (Str.revision, Str.getBase("nesgame_wait_p", [root.owner ? root.owner.nick : ""]))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        Text {
            objectName: "timeText"
            width: parent.width
            text: (Str.revision, Str.getBase("nesgame_seconds_left", [root.popup ? root.popup.secondsLeft : 30]))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        ZTRectbut {
            objectName: "closeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            type: "default"
            label: (Str.revision, Str.getBase("nesgame_ok"))
            onClicked: root.popup.hide()
        }
    }
}
