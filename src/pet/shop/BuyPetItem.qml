import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts

// One kind for sale: its clip, its title and description, and the button to the purchase.
Rectangle {
    id: root
    property var item: null
    readonly property var slot: item ? item.slot : null
    signal buy()
    height: 130
    radius: 6
    color: "#ffffff"
    border.width: 1
    border.color: UiStyle.rule

    PetPicture {
        objectName: "petSalePicture"
        x: 10
        y: 5
        width: 120
        height: 120
        source: root.slot ? root.slot.source : ""
    }
    Column {
        x: 145
        y: 16
        width: parent.width - x - 170
        spacing: 6
        Text {
            objectName: "petSaleTitle"
            width: parent.width
            text: root.slot ? root.slot.title : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Text {
            objectName: "petSaleDescr"
            width: parent.width
            wrapMode: Text.Wrap
            text: (Str.revision, !root.slot ? "" : root.slot.type === "cat_1" ? Str.getBase("cat_descr") : Str.getBase("pet_descr"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
    }
    ZTRectbut {
        objectName: "petSaleBuy"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        type: "primary"
        label: (Str.revision, Str.getBase("pet_shop_buy"))
        price: root.slot ? String(root.slot.price) : ""
        onClicked: root.buy()
    }
}
