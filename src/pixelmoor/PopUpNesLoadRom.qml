import QtQuick
import QtQuick.Dialogs
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The ROM file popup: a file from the disk, or the outside page where ROM files are found.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            objectName: "loadText"
            width: parent.width
            text: (Str.revision, Str.getBase("nesgame_load_p"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "errorText"
            width: parent.width
            visible: text !== ""
            text: root.popup ? root.popup.errorText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#c0392b"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        ZTRectbut {
            objectName: "chooseButton"
            width: parent.width
            type: "primary"
            label: (Str.revision, Str.getBase("nesgame_choose_file"))
            onClicked: dialog.open()
        }
        ZTRectbut {
            objectName: "romPageButton"
            width: parent.width
            visible: root.popup !== null && root.popup.romPage !== ""
            type: "default"
            label: (Str.revision, Str.getBase("nesgame_rom_page"))
            onClicked: root.popup.openRomPage()
        }
    }
    FileDialog {
        id: dialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Supported roms (*.nes *.smc *.gen *.bin *.gb *.gbc *.gba)"]
        onAccepted: root.popup.fileChosen(selectedFile)
    }
}
