import QtQuick
import ZT.Ui

// The full-screen tab; the bar that holds it switches the display.
TabBlack {
    fadesWhenDisabled: false
    IconFontello {
        anchors.centerIn: parent
        text: "\ue806"
        color: "#FFFFFF"
        font.pixelSize: 18
    }
}
