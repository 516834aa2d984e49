import QtQuick
import ZT.Ui

// A flat text button: a link in the style "buttonFlat".
Link {
    readonly property string styleName: "buttonFlat"
    color: UiStyle.textMuted
    font.weight: Font.Medium
}
