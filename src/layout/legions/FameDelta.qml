import QtQuick
import ZT.Ui
import ZT.Legions

// A change of fame: the fame glyph and the signed amount in its colour. FameDelta { fame: -4 }
Row {
    id: root
    property alias fame: model.fame
    readonly property alias text: label.text
    readonly property alias textColor: label.color
    spacing: 4
    FameDeltaModel { id: model }
    IconFontello { anchors.verticalCenter: parent.verticalCenter; text: "\ue80f"; color: "#F2A100"; font.pixelSize: 13 }
    Text {
        id: label
        objectName: "fameDeltaLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: model.text
        color: model.color
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        font.weight: Font.Bold
    }
}
