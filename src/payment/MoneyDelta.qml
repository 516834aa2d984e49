import QtQuick
import ZT.Ui
import ZT.Payment

// A change of coins: the coin glyph and the signed amount in its colour.
Row {
    id: root
    property alias money: model.money
    readonly property alias text: label.text
    readonly property alias textColor: label.color
    spacing: 4
    MoneyDeltaModel { id: model }
    IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 13 }
    Text {
        id: label
        objectName: "moneyDeltaLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: model.text
        color: model.color
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        font.weight: Font.Bold
    }
}
