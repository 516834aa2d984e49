import QtQuick
import ZT.Layout.Popup

// Placeholder view; the coin shop fills it.
ZTPopup {
    id: root
    implicitWidth: 320
    implicitHeight: 180
    Text {
        anchors.fill: parent
        text: root.popup ? root.popup.descr : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: "Roboto"
        font.pixelSize: 15
        color: "#44474f"
    }
}
