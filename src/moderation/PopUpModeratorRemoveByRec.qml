import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// A moderator lost the role for lack of recommendations: his nick beside the text.
ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var notice: popup

    Column {
        id: column
        width: parent.width
        spacing: 10
        ZTUserNick {
            objectName: "removedNick"
            user: root.notice ? root.notice.user : null
            fontSize: 15
        }
        Text {
            objectName: "removedText"
            width: parent.width
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("moder_removed_by_rec"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
}
