import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup
import ZT.Pet.Shop

// The purchase popup: the kind's clip, whom it is for, and the buy button with the price.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 60
    readonly property var item: root.popup ? root.popup.pet : null
    readonly property var slot: item ? item.slot : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        PetPicture {
            objectName: "petSendPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            height: 140
            source: root.slot ? root.slot.source : ""
        }
        Text {
            objectName: "petSendTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.slot ? root.slot.title : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                objectName: "petSendTo"
                text: (Str.revision, Str.getBase("pet_shop_for"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "petSendNick"; user: root.item ? root.item.user : null }
        }
        Text {
            objectName: "petSendDescr"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("pet_shop_gift_descr"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
        ZTRectbut {
            objectName: "petSendBuy"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            label: (Str.revision, Str.getBase("pet_shop_buy"))
            price: root.slot ? String(root.slot.price) : ""
            onClicked: root.popup.buy()
        }
    }
}
