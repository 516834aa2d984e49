import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Reputation and fame for coins: a quantity each, sent as typed; the server answers.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    component QuantityRow: Row {
        id: row
        property alias input: field
        property string labelKey
        property string priceKey
        property string buttonKey
        signal buy(string text)
        spacing: 10
        Column {
            width: 180
            spacing: 2
            Text {
                width: parent.width
                text: (Str.revision, Str.getBase(row.labelKey))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            Text {
                width: parent.width
                text: (Str.revision, Str.getBase(row.priceKey))
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
            }
        }
        Rectangle {
            width: 80
            height: 30
            color: "#FFFFFF"
            border.color: field.activeFocus ? "#7FA7D6" : "#CED3DA"
            TextInput {
                id: field
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                maximumLength: 12
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                onAccepted: row.buy(text)
            }
        }
        ZTRectbut {
            type: "primary"
            label: (Str.revision, Str.getBase(row.buttonKey))
            onClicked: row.buy(field.text)
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: 16
        Text {
            objectName: "blackMarketTitle"
            width: parent.width
            text: (Str.revision, Str.getBase("black_market"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
        QuantityRow {
            objectName: "inputRecs"
            labelKey: "black_market_reputation"
            priceKey: "black_market_reputation_price"
            buttonKey: "buy"
            onBuy: text => root.popup.buyRec(text)
        }
        QuantityRow {
            objectName: "inputFame"
            labelKey: "black_market_fame"
            priceKey: "black_market_fame_price"
            buttonKey: "buy"
            onBuy: text => root.popup.buyFame(text)
        }
    }
}
