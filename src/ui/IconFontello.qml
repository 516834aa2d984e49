import QtQuick
import ZT.Ui

// A label in the icon font; its text is one or more private-use glyphs.
Text {
    property bool showed: true
    onShowedChanged: visible = showed
    textFormat: Text.PlainText
    font.family: UiStyle.iconFont
    font.weight: Font.Normal
    color: UiStyle.text
}
