import QtQuick
import QtQuick.Dialogs
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Legions

// My legion's editor, in one row: the emblem (the current one, the chosen picture's preview,
// choose and buy), then the title, the text, clearing the figures and dissolving.
ZTPopup {
    id: root
    implicitWidth: 640
    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight) + 80
    readonly property var legion: root.popup ? root.popup.legion : null

    Row {
        width: parent.width
        spacing: 20
        Column {
            id: left
            width: 170
            spacing: 8
            LegionEmblema {
                objectName: "editorEmblem"
                anchors.horizontalCenter: parent.horizontalCenter
                width: implicitWidth
                height: implicitHeight
                legionId: root.legion ? root.legion.id : ""
            }
            Rectangle {
                objectName: "previewBox"
                width: 158
                height: 158
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#F3F1EC"
                border.color: "#D9D5CC"
                EmblemaPrev {
                    id: preview
                    objectName: "emblemPreview"
                    anchors.centerIn: parent
                    source: root.popup ? root.popup.emblemaSource : ""
                    Component.onCompleted: if (root.popup) root.popup.emblemaPrev = preview
                }
            }
            Text {
                objectName: "fileNote"
                width: parent.width
                visible: text !== ""
                text: root.popup ? root.popup.fileNote : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: UiStyle.fontFamily
                font.pixelSize: 11
                color: "#CC0000"
            }
            ZTRectbut {
                objectName: "chooseBut"
                width: parent.width
                label: (Str.revision, Str.getBase("legion_choose_picture"))
                onClicked: fileDialog.open()
            }
            ZTRectbut {
                objectName: "buyEmblemBut"
                width: parent.width
                type: "success"
                enabled: preview.isLoad
                label: (Str.revision, Str.getBase("legion_buy_emblem"))
                price: "10000"
                onClicked: root.popup.buyEmblem()
            }
        }
        Column {
            id: right
            width: parent.width - left.width - parent.spacing
            spacing: 8
            Text {
                text: (Str.revision, Str.getBase("legion_title_label"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: UiStyle.textMuted
            }
            Row {
                width: parent.width
                spacing: 8
                Rectangle {
                    width: parent.width - saveTitle.width - parent.spacing
                    height: 32
                    border.color: "#C9C5BC"
                    TextInput {
                        id: inputTitle
                        objectName: "inputTitle"
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        verticalAlignment: TextInput.AlignVCenter
                        clip: true
                        selectByMouse: true
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 14
                        color: UiStyle.text
                        text: root.legion ? root.legion.title : ""
                    }
                }
                ZTRectbut {
                    id: saveTitle
                    objectName: "saveTitleBut"
                    type: "primary"
                    label: (Str.revision, Str.getBase("legion_save"))
                    onClicked: root.popup.saveTitle(inputTitle.text)
                }
            }
            Text {
                text: (Str.revision, Str.getBase("legion_text_label"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: UiStyle.textMuted
            }
            Rectangle {
                width: parent.width
                height: 120
                border.color: "#C9C5BC"
                clip: true
                TextEdit {
                    id: input
                    objectName: "inputText"
                    anchors.fill: parent
                    anchors.margins: 6
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                    color: UiStyle.text
                    text: root.popup ? root.popup.inputText : ""
                    onTextChanged: if (root.popup && root.popup.inputText !== text) root.popup.inputText = text
                }
            }
            Row {
                spacing: 8
                ZTRectbut {
                    objectName: "changeTextBut"
                    type: "primary"
                    enabled: root.popup ? root.popup.changeTextEnabled : false
                    label: (Str.revision, Str.getBase("legion_save_text"))
                    onClicked: root.popup.saveText()
                }
                Text {
                    objectName: "textNote"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: root.popup ? root.popup.textNote : ""
                    textFormat: Text.PlainText
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 11
                    color: "#CC0000"
                }
            }
            Row {
                spacing: 8
                topPadding: 12
                ZTRectbut {
                    objectName: "clearStatsBut"
                    type: "warning"
                    label: (Str.revision, Str.getBase("legion_clear_stats"))
                    price: "5000"
                    onClicked: root.popup.clearStats()
                }
                ZTRectbut {
                    objectName: "dissolveBut"
                    type: "danger"
                    label: (Str.revision, Str.getBase("legion_dissolve"))
                    coinVisible: false
                    onClicked: root.popup.dissolve()
                }
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: [(Str.revision, Str.getBase("legion_images")) + " (*.jpg *.jpeg *.png)"]
        onAccepted: root.popup.chooseFile(selectedFile)
    }
}
