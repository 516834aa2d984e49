import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The user's picture and nick, two lines and one button.
ZTPopup {
    id: root
    implicitWidth: 320
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var user: popup ? popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            user: root.user
        }
        ZTUserNick {
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.user
            fontSize: 15
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("invite_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.bold: true
            color: "#2d3038"
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase(root.popup ? root.popup.textKey : "invite_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#5a5e68"
        }
        ZTRectbut {
            objectName: "button"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            type: "success"
            label: (Str.revision, Str.getBase("invite_go"))
            onClicked: root.popup.goClick()
        }
    }
}
