import QtQuick
import ZT.Ui
import ZT.Ui.Buts

// One row of an action menu: a glyph of the icon font, then the caption, underlined while
// hovered.
BaseBut {
    id: root
    property string icon
    property string title
    property int action: 0
    declaredStates: ["normal", "over", "down", "disable"]
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 30

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        IconFontello {
            objectName: "rowIcon"
            width: 18
            anchors.verticalCenter: parent.verticalCenter
            text: root.icon
            color: "#6a6d75"
            font.pixelSize: 15
        }
        Text {
            objectName: "rowTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.underline: root.currentState === "over"
        }
    }
}
