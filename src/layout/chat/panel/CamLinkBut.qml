import QtQuick
import ZT.Ui.Buts

// The camera-link button of the chat input: the camera glyph, grey, black while the pointer
// is over it; a click writes a watch link of the room being watched into the text.
ButLabel {
    id: root
    objectName: "camLinkBut"
    declaredStates: ["normal", "over", "down", "disable"]
    text: "\ue803"
    font.family: "Fontello"
    font.pixelSize: 24
    topPadding: 3
    color: currentState === "over" ? "#000000" : "#666666"
    width: 32
    height: 32
}
