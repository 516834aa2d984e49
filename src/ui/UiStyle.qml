pragma Singleton
import QtQuick

// Colours and fonts of the kit.
QtObject {
    readonly property string fontFamily: "Roboto"
    readonly property string iconFont: "Fontello"
    readonly property color text: "#2B2D31"
    readonly property color textMuted: "#8A8F98"
    readonly property color link: "#1E6FB8"
    readonly property color linkMuted: "#9AA0A8"
    readonly property color rule: "#E3E5E8"
    readonly property color hairline: Qt.rgba(0, 0, 0, 0.1)
    readonly property color paperGray: "#E7E7E7"
    readonly property color barDark: "#2B2D31"
    readonly property color tabOver: "#414245"
    readonly property color loadingFill: "#E4E6EA"
    readonly property color accent: "#E8473A"
}
