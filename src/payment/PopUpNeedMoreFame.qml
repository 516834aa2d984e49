import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The addressee takes messages only from writers of a higher fame level; a present opens
// the way.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 12
        Avatar {
            objectName: "needFameAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            user: root.popup ? root.popup.user : null
        }
        ZTUserNick {
            objectName: "needFameNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.popup ? root.popup.user : null
            fontSize: 15
        }
        Text {
            objectName: "needFameTitle"
            width: parent.width
            text: (Str.revision, Str.getBase("need_more_fame_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            objectName: "needFameText"
            width: parent.width
            text: (Str.revision, Str.getBase("need_more_fame_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Link {
            objectName: "needFamePresent"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("need_more_fame_present"))
            onClicked: root.popup.present()
        }
    }
}
