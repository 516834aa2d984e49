import QtQuick
import ZT.Ui
import ZT.Ui.Buts

// A dark button of the user card: a background, a fill that darkens while hovered, one
// caption.
BaseBut {
    id: root
    property string label
    property color labelColor: "#c8cacf"
    declaredStates: ["normal", "over", "down", "disable"]
    implicitWidth: caption.implicitWidth + 28
    implicitHeight: 42

    Rectangle {
        anchors.fill: parent
        color: "#1d1f24"
        Rectangle {
            objectName: "butBlackFill"
            anchors.fill: parent
            anchors.margins: 1
            color: root.currentState === "over" ? "#101114" : "#2b2d33"
        }
    }
    Text {
        id: caption
        objectName: "butBlackLabel"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 8)
        elide: Text.ElideRight
        text: root.label
        textFormat: Text.PlainText
        color: root.currentState === "over" ? "#ffffff" : root.labelColor
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        font.weight: Font.Medium
    }
}
