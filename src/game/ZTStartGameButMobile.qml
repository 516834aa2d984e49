import QtQuick
import ZT.Ui
import ZT.Ui.Buts

// The start-game button: the game glyph and its label.
BaseBut {
    id: root
    property string label
    declaredStates: ["normal", "over", "down"]
    implicitWidth: row.implicitWidth + 20
    Rectangle { anchors.fill: parent; color: "#2b2d33" }
    Rectangle { id: bg; anchors.fill: parent; anchors.margins: 1; color: "#2b2d33" }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            objectName: "gameIcon"
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue83c"
            color: "#69d27c"
            font.family: "Fontello"
            font.pixelSize: 16
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.label !== ""
            text: root.label
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: UiStyle.fontFamily
            font.bold: true
            font.pixelSize: 13
        }
    }
    states: [
        State { name: "over"; PropertyChanges { target: bg; color: "#3e4148" } },
        State { name: "down"; PropertyChanges { target: bg; color: "#3e4148" } }
    ]
}
