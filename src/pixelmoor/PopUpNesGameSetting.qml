import QtQuick
import QtQuick.Dialogs
import ZT.Layout.Popup
import ZT.Ui.Buts
import ZT.Utils

// The game's settings: the state and the ROM to files; a state file into the game for the
// first player only.
ZTPopup {
    id: root
    implicitWidth: 240
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 8
        ZTRectbut {
            objectName: "saveStateButton"
            width: parent.width
            type: "default"
            label: (Str.revision, Str.getBase("nesgame_save_state"))
            onClicked: saveState.open()
        }
        ZTRectbut {
            objectName: "saveRomButton"
            width: parent.width
            type: "default"
            label: (Str.revision, Str.getBase("nesgame_save_rom"))
            onClicked: saveRom.open()
        }
        ZTRectbut {
            objectName: "loadStateButton"
            width: parent.width
            visible: root.popup ? root.popup.isAllowLoad : false
            type: "primary"
            label: (Str.revision, Str.getBase("nesgame_load_state"))
            onClicked: loadState.open()
        }
    }
    FileDialog {
        id: saveState
        fileMode: FileDialog.SaveFile
        currentFile: root.popup ? "file:///" + root.popup.stateFileName : ""
        onAccepted: root.popup.saveState(selectedFile)
    }
    FileDialog {
        id: saveRom
        fileMode: FileDialog.SaveFile
        currentFile: root.popup ? "file:///" + root.popup.romFileName : ""
        onAccepted: root.popup.saveRom(selectedFile)
    }
    FileDialog {
        id: loadState
        fileMode: FileDialog.OpenFile
        nameFilters: ["Supported file (*.save)"]
        onAccepted: root.popup.loadState(selectedFile)
    }
}
