pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Payment

// The coin shop: a line naming whom the coins are for, then the tiles in rows of four; a
// tile click hands the purchase to the portal. A purchase that must wait (the recipient's
// short id) keeps the tiles off and says why.
ZTPopup {
    id: root
    readonly property int columns: 4
    implicitWidth: columns * 180 + (columns - 1) * 12 + (popup ? popup.paddingLeft + popup.paddingRight : 48)
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property bool canBuy: popup ? popup.canBuy : false

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            objectName: "shopHint"
            width: parent.width
            text: (Str.revision, Str.getBase("shop_hint"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "blockedReason"
            width: parent.width
            visible: !root.canBuy
            text: root.popup ? root.popup.blockedReason : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.accent
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: root.columns
            spacing: 12
            Repeater {
                model: root.popup ? root.popup.tiles : null
                ZTBuyCoinsItem {
                    required property var modelData
                    objectName: "tile_" + modelData.index
                    state: modelData.look
                    price: modelData.price
                    coinsAmount: modelData.coinsAmount
                    enabled: modelData.enabled
                    onClicked: root.popup.BuyCoins(modelData.index)
                }
            }
        }
    }
}
