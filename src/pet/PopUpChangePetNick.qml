import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// A new name for a pet: the input and the OK button, locked while the call is pending. The
// server checks the name.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + 60
    readonly property var pet: root.popup ? root.popup.pet : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Text {
            objectName: "heading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("pet_rename_title_p", [root.pet ? root.pet.title : ""]))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.bold: true
            color: UiStyle.text
        }
        Rectangle {
            width: parent.width
            height: 32
            radius: 4
            border.width: 1
            border.color: UiStyle.rule
            TextInput {
                id: input
                objectName: "inputNick"
                anchors.fill: parent
                anchors.margins: 8
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                maximumLength: 60
                selectByMouse: true
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                Component.onCompleted: forceActiveFocus()
                onAccepted: if (okBut.enabled) root.popup.rename(text)
            }
            Text {
                anchors.fill: input
                verticalAlignment: Text.AlignVCenter
                visible: input.text === ""
                text: (Str.revision, Str.getBase("pet_rename_hint"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: UiStyle.textMuted
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("pet_rename_rules"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: UiStyle.textMuted
        }
        ZTRectbut {
            id: okBut
            objectName: "okBut"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            enabled: root.popup !== null && !root.popup.busy
            label: (Str.revision, Str.getBase("pet_rename_ok"))
            coinVisible: false
            onClicked: root.popup.rename(input.text)
        }
    }
}
