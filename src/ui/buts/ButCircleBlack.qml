import QtQuick

// A round dark button with a glyph; hovered, the circle fills and the glyph brightens.
BaseBut {
    id: root
    property string icon
    property int iconSize: 16
    declaredStates: ["normal", "over", "down", "disable"]
    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        id: circle
        objectName: "circle"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(0, 0, 0, 0.75)
    }
    Rectangle {
        id: outline
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: "#1d1f24"
    }
    Text {
        id: label
        objectName: "circleLabel"
        anchors.centerIn: parent
        text: root.icon
        textFormat: Text.PlainText
        font.family: "Fontello"
        font.pixelSize: root.iconSize
        color: "#1d1f24"
        opacity: 0.6
    }
    states: [
        State {
            name: "over"
            PropertyChanges { target: circle; color: "#1d1f24" }
            PropertyChanges { target: outline; opacity: 0.3 }
            PropertyChanges { target: label; opacity: 1; color: "#ffffff" }
        }
    ]
}
