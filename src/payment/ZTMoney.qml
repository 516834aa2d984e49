import QtQuick
import ZT.Ui
import ZT.Payment

// The top bar's coin balance: the coin glyph and the own coins; a click opens the shop.
TabBlack {
    id: root
    property ZTMoneyModel money: null
    readonly property alias label: amount
    implicitWidth: moneyRow.implicitWidth + 24
    onClicked: if (root.money) root.money.click()
    Row {
        id: moneyRow
        anchors.centerIn: parent
        spacing: 4
        IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14 }
        Text {
            id: amount
            objectName: "moneyLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.money ? root.money.label : "0"
            textFormat: Text.PlainText
            color: root.money ? root.money.textColorName : "#B33F00"
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
    }
}
