import QtQuick
import ZT.Ui

// A text link: hand cursor, underlined while hovered. Users handle clicked.
Text {
    id: root
    signal clicked()
    property bool showed: true
    property bool interactive: true
    readonly property bool hovered: area.containsMouse
    onShowedChanged: visible = showed
    textFormat: Text.PlainText
    color: UiStyle.link
    font.family: UiStyle.fontFamily
    font.pixelSize: 13
    font.underline: area.containsMouse
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.interactive
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
