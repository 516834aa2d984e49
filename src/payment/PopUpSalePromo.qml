import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The double-coins or double-fame event, with the way to the shop.
ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property bool coins: popup ? popup.doubleCoins : false

    Column {
        id: column
        width: parent.width
        spacing: 14
        Image {
            objectName: "promoPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 90
            source: "qrc:/zt/shop/promo.png"
        }
        Text {
            objectName: "promoText"
            width: parent.width
            text: (Str.revision, Str.getBase(root.coins ? "sale_promo_coins" : "sale_promo_fame"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        ZTRectbut {
            objectName: "goShop"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "warning"
            label: (Str.revision, Str.getBase("buy_coins"))
            onClicked: root.popup.goShop()
        }
    }
}
