import QtQuick
import ZT.Ui
import ZT.Utils

// The settings tab: opens a new settings menu.
TabBlack {
    id: root
    fadesWhenDisabled: false
    implicitWidth: caption.implicitWidth + 28
    onClicked: UiKit.openPopup("PopupSettings")
    Text {
        id: caption
        anchors.centerIn: parent
        text: Str.revision >= 0 ? Str.getBase("ui_settings") : ""
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        font.weight: Font.Medium
    }
}
