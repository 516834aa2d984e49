import QtQuick

// The close cross: one glyph of the icon font, in `colorOver` while hovered.
BaseBut {
    id: root
    property color color: "#000000"
    property color colorOver: "#000000"
    property int size: 16
    declaredStates: ["normal", "over", "down"]
    implicitWidth: size + 12
    implicitHeight: size + 12

    Text {
        id: glyph
        objectName: "crossGlyph"
        anchors.centerIn: parent
        text: "\ue800"
        font.family: "Fontello"
        font.pixelSize: root.size
        color: root.color
    }
    states: [
        State { name: "over"; PropertyChanges { target: glyph; color: root.colorOver } }
    ]
}
