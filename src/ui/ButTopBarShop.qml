import QtQuick
import ZT.Ui

// The shop tab; its caption is bound by the layout, the bar opens the shop.
TabBlack {
    property alias label: caption.text
    fadesWhenDisabled: false
    implicitWidth: caption.implicitWidth + 28
    Text {
        id: caption
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: "#FFC940"
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        font.weight: Font.Bold
    }
}
