import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// Paying to beat a pet: its picture, the price and the beat button, locked while the call
// is pending.
ZTPopup {
    id: root
    implicitWidth: 280
    implicitHeight: column.implicitHeight + 60
    readonly property var pet: root.popup ? root.popup.pet : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        PictureItem {
            objectName: "petPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            source: root.popup ? root.popup.clip : ""
        }
        Text {
            objectName: "beatText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("pet_beat_text_p", [root.pet ? root.pet.title : ""]))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: UiStyle.text
        }
        ZTRectbut {
            objectName: "beatBut"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            enabled: root.popup !== null && !root.popup.busy
            label: (Str.revision, Str.getBase("pet_beat"))
            price: root.popup ? String(root.popup.price) : ""
            onClicked: root.popup.beat()
        }
    }
}
