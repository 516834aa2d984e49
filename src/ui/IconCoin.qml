import QtQuick
import ZT.Ui

// The coin sign.
Text {
    text: "\ue823"
    textFormat: Text.PlainText
    font.family: UiStyle.iconFont
    color: "#F39C00"
}
