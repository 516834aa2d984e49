import QtQuick

// A dark flat button with a glyph and a white bold caption.
BaseBut {
    id: root
    property string label
    property string icon
    property bool hideLabel: false
    declaredStates: ["normal", "over", "down"]
    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24

    Rectangle {
        id: bg
        objectName: "flatBg"
        anchors.fill: parent
        color: "#2b2d33"
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon !== ""
            text: root.icon
            font.family: "Fontello"
            font.pixelSize: 18
            color: "#ffffff"
        }
        Text {
            objectName: "flatLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.hideLabel && text !== ""
            text: root.label
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 14
            color: "#ffffff"
        }
    }
    states: [
        State { name: "over"; PropertyChanges { target: bg; color: "#3e4148" } },
        State { name: "down"; PropertyChanges { target: bg; color: "#3e4148" } }
    ]
}
