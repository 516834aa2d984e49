pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The paid editor of a sent line: the text with its smile button, the price, save.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var editor: popup

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            text: (Str.revision, Str.getBase("edit_message_title"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Row {
            width: parent.width
            spacing: 6
            Rectangle {
                width: parent.width - smileBut.width - parent.spacing
                height: Math.min(5, Math.max(2, field.lineCount)) * 20 + 14
                radius: 4
                color: "#FFFFFF"
                border.color: field.activeFocus ? "#428BCA" : "#D7DAE0"
                Flickable {
                    id: flick
                    x: 8
                    y: 7
                    width: parent.width - 16
                    height: parent.height - 14
                    clip: true
                    contentHeight: field.contentHeight
                    TextEdit {
                        id: field
                        objectName: "txtInput"
                        width: flick.width
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        selectByMouse: true
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 14
                        color: UiStyle.text
                        text: root.editor ? root.editor.text : ""
                        onTextChanged: if (root.editor && text !== root.editor.text)
                            root.editor.text = text
                        Component.onCompleted: {
                            forceActiveFocus()
                            cursorPosition = length
                        }
                        Connections {
                            target: root.editor
                            function onTextChanged() {
                                if (field.text !== root.editor.text) {
                                    field.text = root.editor.text
                                    field.cursorPosition = field.length
                                }
                            }
                        }
                    }
                }
            }
            ButLabel {
                id: smileBut
                objectName: "smileBut"
                width: 32
                height: 32
                text: "\ue805"
                font.family: "Fontello"
                font.pixelSize: 24
                color: currentState === "over" ? "#000000" : "#666666"
                onClicked: root.editor.smileClicked(field.selectionStart, field.selectionEnd)
            }
        }
        Item {
            width: parent.width
            height: saveBut.height
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - saveBut.width - 10
                text: (Str.revision, Str.getBase("edit_message_paid"))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: "#7A808A"
            }
            ZTRectbut {
                id: saveBut
                objectName: "saveBut"
                anchors.right: parent.right
                type: "primary"
                label: (Str.revision, Str.getBase("edit_message_save"))
                price: root.editor ? String(root.editor.editPrice) : ""
                onClicked: root.editor.save()
            }
        }
    }
}
