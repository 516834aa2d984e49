import QtQuick
import ZT.Ui

// A one-line title field with a hint while empty.
Rectangle {
    id: root
    property alias text: input.text
    property string hint
    signal accepted()
    implicitHeight: 38
    radius: 4
    color: "#ffffff"
    border.width: 1
    border.color: input.activeFocus ? "#428bca" : "#c9ccd3"
    TextInput {
        id: input
        objectName: "titleInput"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        verticalAlignment: TextInput.AlignVCenter
        maximumLength: 120
        clip: true
        selectByMouse: true
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
        color: "#2b2d33"
        onAccepted: root.accepted()
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text === "" && !input.activeFocus
        text: root.hint
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#9a9ea8"
        font: input.font
    }
}
