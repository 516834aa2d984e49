import QtQuick
import ZT.Ui

// A popup that shows a line of text while something loads; the user cannot close it.
Rectangle {
    id: root
    property string text
    readonly property bool hard: true
    readonly property bool closeButton: false
    width: 240
    height: 240
    color: "#FFFFFF"
    radius: 4
    border.color: "#D5D8DC"
    focus: true
    Keys.onEscapePressed: event => event.accepted = true
    Keys.onBackPressed: event => event.accepted = true
    function hide() { visible = false }

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 18
        Preloader { anchors.horizontalCenter: parent.horizontalCenter; color: "#2B2D31" }
        Text {
            objectName: "label"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
    MouseArea { anchors.fill: parent; z: -1 }
}
