import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// The letter as its addressee will see it; only a close button.
ZTPopup {
    id: root
    implicitWidth: 540
    implicitHeight: 96 + previewText.implicitHeight + 24 + 48 + 52
    readonly property var letter: root.popup ? root.popup.letter : null
    Column {
        width: parent.width
        spacing: 12
        Row {
            spacing: 10
            Avatar {
                objectName: "previewAvatar"
                width: 48
                height: 48
                user: root.letter ? root.letter.fromUser : null
            }
            Column {
                spacing: 4
                ZTUserNick { objectName: "previewNick"; user: root.letter ? root.letter.fromUser : null }
                Text {
                    objectName: "previewDate"
                    text: root.popup ? root.popup.dateText : ""
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        SmartTextItem {
            id: previewText
            objectName: "previewText"
            width: parent.width
            block: root.popup ? root.popup.render : null
        }
        ButtonBarBottom {
            ButtonFlat {
                objectName: "previewClose"
                text: (Str.revision, Str.getBase("letter_preview_close"))
                onClicked: root.popup.hide()
            }
        }
    }
}
