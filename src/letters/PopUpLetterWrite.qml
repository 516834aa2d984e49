import QtQuick
import QtQuick.Layouts
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The composer: the addressee, the quoted letter of a reply above the text field, the smile
// and preview buttons and the send button with the price ("new"), across the bar ("edit"),
// or none ("isRead").
ZTPopup {
    id: root
    implicitWidth: 540
    implicitHeight: 470 + (quote.visible ? quote.height + 8 : 0)
    readonly property string viewState: root.popup ? root.popup.viewState : "new"

    Column {
        width: parent.width
        spacing: 8
        Row {
            spacing: 10
            Avatar {
                objectName: "writeAvatar"
                width: 40
                height: 40
                user: root.popup ? root.popup.addressee : null
            }
            Column {
                spacing: 2
                ZTUserNick { objectName: "writeNick"; user: root.popup ? root.popup.addressee : null }
                Text {
                    objectName: "writeLabel"
                    text: (Str.revision, root.viewState === "edit" ? Str.getBase("letter_write_edit")
                                       : root.viewState === "isRead" ? Str.getBase("letter_write_isRead")
                                                                     : Str.getBase("letter_write_new"))
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        Flickable {
            id: quote
            objectName: "quotation"
            visible: root.popup !== null && root.popup.quotation !== null
            width: parent.width
            height: visible ? Math.min(110, quoteText.implicitHeight) : 0
            contentHeight: quoteText.implicitHeight
            clip: true
            SmartTextItem {
                id: quoteText
                objectName: "quotationText"
                width: quote.width
                block: root.popup ? root.popup.quotation : null
            }
        }
        Rectangle {
            width: parent.width
            height: 300
            color: "#FFFFFF"
            border.width: 1
            border.color: UiStyle.rule
            radius: 4
            Flickable {
                id: field
                anchors.fill: parent
                anchors.margins: 8
                contentHeight: input.implicitHeight
                clip: true
                TextEdit {
                    id: input
                    objectName: "letterInput"
                    width: field.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                    text: root.popup ? root.popup.text : ""
                    onTextChanged: if (root.popup && root.popup.text !== text) root.popup.text = text
                    Component.onCompleted: forceActiveFocus()
                }
            }
        }
        RowLayout {
            width: parent.width
            spacing: 12
            ZTRectbut {
                objectName: "sendBut"
                visible: root.viewState !== "isRead"
                Layout.fillWidth: root.viewState === "edit"
                type: "primary"
                label: (Str.revision, root.viewState === "edit" ? Str.getBase("letter_send_edit")
                                                                : Str.getBase("letter_send"))
                price: root.viewState === "new" ? "20" : ""
                coinVisible: root.viewState === "new"
                onClicked: root.popup.send()
            }
            ButtonFlat {
                objectName: "smileBut"
                text: (Str.revision, Str.getBase("letter_smiles"))
                onClicked: root.popup.smiles(input.selectionStart, input.selectionEnd)
            }
            ButtonFlat {
                objectName: "previewBut"
                text: (Str.revision, Str.getBase("letter_preview"))
                onClicked: root.popup.preview()
            }
            Item { Layout.fillWidth: true; visible: root.viewState !== "edit" }
        }
    }
}
