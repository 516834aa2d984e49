import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Not enough coins: what failed, an empty purse that swings, and the way to the shop.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            objectName: "noMoneyText"
            width: parent.width
            text: root.popup ? root.popup.descr : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        Image {
            objectName: "noMoneyPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 90
            source: "qrc:/zt/shop/nomoney.png"
            transformOrigin: Item.Top
            SequentialAnimation on rotation {
                loops: Animation.Infinite
                NumberAnimation { from: -6; to: 6; duration: 700; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 6; to: -6; duration: 700; easing.type: Easing.InOutQuad }
            }
        }
        ZTRectbut {
            objectName: "goShop"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            label: (Str.revision, Str.getBase("buy_coins"))
            onClicked: root.popup.goShop()
        }
    }
}
