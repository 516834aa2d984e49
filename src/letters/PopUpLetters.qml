pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Letters

// The mailbox: the spinner until the first page, then the letters page by page with the
// more row, or the empty text; "error" when the first page did not come.
ZTPopup {
    id: root
    implicitWidth: 520
    implicitHeight: 900
    readonly property string listState: root.popup ? root.popup.lettersProvider.state : "loading"

    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        visible: root.listState === "loading"
    }
    Text {
        objectName: "emptyTxt"
        anchors.centerIn: parent
        width: parent.width
        visible: root.listState === "empty" || root.listState === "error"
        text: (Str.revision, root.listState === "error" ? Str.getBase("letters_not_loaded") : Str.getBase("letters_empty"))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
    ListView {
        id: list
        objectName: "lettersList"
        anchors.fill: parent
        clip: true
        visible: root.listState === "normal"
        model: root.popup ? root.popup.lettersProvider : null
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool isLetter: row.modelData !== null && row.modelData.sendDateText !== undefined
            width: ListView.view ? ListView.view.width : 520
            height: row.isLetter ? 84 : 40
            readonly property bool isPresentRow: row.isLetter && row.modelData.isPresent && root.popup
                                                 && root.popup.presentRow.toString() !== ""
            LetterRenderer {
                width: row.width
                visible: row.isLetter && !row.isPresentRow
                modelData: row.isLetter && !row.isPresentRow ? row.modelData : null
                owner: root.popup
            }
            Loader {
                width: row.width
                active: row.isPresentRow
                visible: active
                Component.onCompleted: if (row.isPresentRow) setSource(root.popup.presentRow, { modelData: row.modelData, owner: root.popup })
            }
            MoreLettersRenderer {
                width: row.width
                visible: !row.isLetter
                modelData: row.isLetter ? null : row.modelData
            }
        }
    }
}
