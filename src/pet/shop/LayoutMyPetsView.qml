pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Pet.Shop

// The own pets page: the pets, placed ones first, and a button to the pet shop; while empty,
// the crying cat and the same button.
Item {
    id: root
    objectName: "myPets"
    property var page: null
    readonly property string viewState: page ? page.viewState : "loading"

    Preloader {
        objectName: "myPetsLoading"
        anchors.centerIn: parent
        visible: root.viewState === "loading"
    }

    Item {
        objectName: "myPetsNormal"
        anchors.fill: parent
        visible: root.viewState === "normal"
        ButtonFlat {
            objectName: "myPetsShop"
            x: 16
            y: 20
            text: (Str.revision, Str.getBase("my_pets_buy"))
            onClicked: root.page.openShop()
        }
        Delimetr {
            x: 16
            y: 64
            width: parent.width - 32
        }
        ListView {
            id: list
            objectName: "myPetsTile"
            x: 16
            y: 76
            width: parent.width - 32
            height: parent.height - y - 8
            spacing: 10
            clip: true
            model: root.page ? root.page.tile : null
            delegate: MyPetItem {
                required property var object
                width: list.width
                pet: object
                page: root.page
            }
        }
    }

    Column {
        objectName: "myPetsEmpty"
        anchors.centerIn: parent
        visible: root.viewState === "empty"
        spacing: 14
        PetPicture {
            objectName: "myPetsCryingCat"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 150
            source: "my_pets_empty_cat"
        }
        Text {
            objectName: "myPetsEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("my_pets_empty"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            color: UiStyle.textMuted
        }
        ButtonFlat {
            objectName: "myPetsEmptyShop"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("my_pets_buy"))
            onClicked: root.page.openShop()
        }
    }
}
