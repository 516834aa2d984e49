import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The title popup: the proposed title, then the start; while the game is published a text
// and a spinner.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property bool uploading: popup ? popup.viewState === "upload" : false

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("nesgame_title_p", [root.popup ? root.popup.gameType.toUpperCase() : ""]))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        TitleField {
            id: field
            objectName: "titleField"
            width: parent.width
            visible: !root.uploading
            text: root.popup ? root.popup.gameTitle : ""
            hint: (Str.revision, Str.getBase("nesgame_title_hint"))
            onAccepted: root.popup.start(field.text)
        }
        ZTRectbut {
            objectName: "startButton"
            width: parent.width
            visible: !root.uploading
            type: "primary"
            label: (Str.revision, Str.getBase("nesgame_start"))
            onClicked: root.popup.start(field.text)
        }
        Row {
            visible: root.uploading
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Preloader { width: 24; height: 24; color: "#428bca"; showed: root.uploading }
            Text {
                objectName: "uploadText"
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("nesgame_uploading"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
