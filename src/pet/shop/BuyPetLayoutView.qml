pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Pet.Shop

// The present shop's pets tab: one row per kind for sale, for the shop's target user.
Item {
    id: root
    objectName: "buyPetLayout"
    property alias user: layout.user
    readonly property var layout: layout

    BuyPetLayout { id: layout }

    ListView {
        objectName: "petSaleTile"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        clip: true
        model: layout.tile
        delegate: BuyPetItem {
            required property var object
            width: ListView.view.width
            item: object
            onBuy: layout.openSend(object)
        }
    }
}
