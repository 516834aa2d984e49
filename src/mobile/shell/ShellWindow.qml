import QtQuick
import QtQuick.Window
import ZT.Shell

// The shell's window: the module's host slot, the loading screen above it, and the toast
// layer on top (the dialogs' stand-in).
Window {
    id: window
    required property App shell
    width: 1000
    height: 700
    visible: true
    color: "#1a0407"
    title: "zt-shell"

    Item {
        objectName: "hostSlot"
        anchors.fill: parent
    }
    LoadingScreen {
        objectName: "loadingScreen"
        anchors.fill: parent
        visible: window.shell.loadingShown
        text: window.shell.loadingText
        fontFamily: window.shell.fontFamily
        bytesLoaded: window.shell.bytesLoaded
        bytesTotal: window.shell.bytesTotal
    }
    Rectangle {
        objectName: "toast"
        visible: window.shell.toast !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        width: Math.min(toastText.implicitWidth + 40, window.width - 32)
        height: toastText.implicitHeight + 24
        radius: height / 2
        color: "#e0303030"
        Text {
            id: toastText
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, window.width - 72)
            wrapMode: Text.WordWrap
            text: window.shell.toast
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: window.shell.fontFamily
            font.pixelSize: 16
        }
    }
}
