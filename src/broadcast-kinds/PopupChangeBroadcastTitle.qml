import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's title change of the broadcast on show.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("change_broadcast_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        TitleField {
            id: field
            objectName: "titleField"
            width: parent.width
            hint: (Str.revision, Str.getBase("broadcast_title_hint"))
            text: root.popup ? root.popup.proposedTitle : ""
            onAccepted: saveButton.clicked()
        }
        ZTRectbut {
            id: saveButton
            objectName: "saveButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 160)
            type: "primary"
            label: (Str.revision, Str.getBase("save_title"))
            onClicked: field.text = root.popup.changeClick(field.text)
        }
    }
}
