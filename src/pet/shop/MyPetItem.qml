import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts

// One own pet: its clip, its name and kind, its giver, and sell with place or take out (a
// placed pet offers take out, the others place).
Rectangle {
    id: root
    property var pet: null
    property var page: null
    height: 120
    radius: 6
    color: "#ffffff"
    border.width: 1
    border.color: UiStyle.rule

    PetPicture {
        objectName: "myPetPicture"
        x: 10
        y: 5
        width: 110
        height: 110
        source: root.pet ? root.pet.getPetHiClip(root.pet.type) : ""
    }
    Column {
        x: 135
        y: 14
        width: parent.width - x - 200
        spacing: 6
        Text {
            objectName: "myPetName"
            width: parent.width
            elide: Text.ElideRight
            text: root.pet ? root.pet.title : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Text {
            objectName: "myPetState"
            width: parent.width
            text: (Str.revision, root.pet ? Str.getBase(root.pet.isAppend ? "my_pets_in_room" : "my_pets_not_in_room") : "")
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
        Row {
            spacing: 6
            visible: root.pet !== null && root.pet.fromUser !== null
            Text {
                text: (Str.revision, Str.getBase("my_pets_from"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "myPetNick"; user: root.pet ? root.pet.fromUser : null }
        }
    }
    Column {
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ZTRectbut {
            objectName: "myPetPlace"
            width: 170
            visible: root.pet !== null && !root.pet.isAppend
            type: "primary"
            label: (Str.revision, Str.getBase("my_pets_place"))
            onClicked: root.page.place(root.pet)
        }
        ZTRectbut {
            objectName: "myPetTakeOut"
            width: 170
            visible: root.pet !== null && root.pet.isAppend
            label: (Str.revision, Str.getBase("remove_from_room"))
            onClicked: root.page.takeOut(root.pet)
        }
        ZTRectbut {
            objectName: "myPetSell"
            width: 170
            label: (Str.revision, Str.getBase("sell"))
            price: root.page && root.pet ? root.page.sellPriceText(root.pet) : ""
            onClicked: root.page.sell(root.pet)
        }
    }
}
