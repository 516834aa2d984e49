import QtQuick

// The shell's loading screen: the service's name, the download's bar and one line of text.
Item {
    id: screen
    property string text
    property string fontFamily: "DejaVu Sans"
    property real bytesLoaded: 0
    property real bytesTotal: 0
    readonly property real fraction: bytesTotal > 0 ? Math.min(1, bytesLoaded / bytesTotal) : 0

    Rectangle {
        anchors.fill: parent
        color: "#1a0407"
    }
    Text {
        objectName: "loadingTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: bar.top
        anchors.bottomMargin: 36
        text: "kite7"
        textFormat: Text.PlainText
        color: "#ffb347"
        font.family: screen.fontFamily
        font.pixelSize: 56
        font.bold: true
    }
    Item {
        id: bar
        objectName: "loadingBar"
        anchors.centerIn: parent
        width: Math.min(420, screen.width - 48)
        height: 12
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "#3a1217"
            border.width: 1
            border.color: "#5a2229"
        }
        Rectangle {
            objectName: "loadingFill"
            x: 2
            y: 2
            height: parent.height - 4
            width: (parent.width - 4) * screen.fraction
            visible: screen.fraction > 0
            radius: height / 2
            color: "#ff9a40"
        }
    }
    Text {
        objectName: "loadingText"
        anchors.top: bar.bottom
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: screen.text
        textFormat: Text.PlainText
        color: "#ffffff"
        font.family: screen.fontFamily
        font.pixelSize: 20
        font.bold: true
        font.italic: true
    }
}
