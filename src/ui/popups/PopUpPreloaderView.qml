import QtQuick
import ZT.Ui
import ZT.Layout.Popup

// The view of PopUpPreloader: a spinner and the text.
ZTPopup {
    id: root
    implicitWidth: popup ? popup.width : 240
    implicitHeight: popup ? popup.height : 240

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 18
        Preloader { anchors.horizontalCenter: parent.horizontalCenter; color: "#2B2D31" }
        Text {
            objectName: "label"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.popup ? root.popup.text : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
}
