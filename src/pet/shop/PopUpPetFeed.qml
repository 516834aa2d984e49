pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Pet.Shop

// Feeding a pet: the tab bar and the tab it selects, the shop's kinds or the own presents.
ZTPopup {
    id: root
    implicitWidth: 640
    implicitHeight: 600
    readonly property var feed: root.popup
    readonly property string selected: feed && feed.bar ? feed.bar.selected : "shop"
    state: selected
    states: [State { name: "shop" }, State { name: "my" }]

    Text {
        objectName: "feedTitle"
        width: parent.width
        text: (Str.revision, Str.getBase("pet_feed_title", [root.feed && root.feed.pet ? root.feed.pet.title : ""]))
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
        font.bold: true
        color: UiStyle.text
    }
    BarPetFeed {
        id: bar
        y: 30
        width: parent.width
        barState: root.feed ? root.feed.bar : null
    }
    Item {
        id: area
        y: 86
        width: parent.width
        height: parent.height - y

        GridView {
            id: shopGrid
            objectName: "shopTile"
            anchors.fill: parent
            visible: root.state === "shop"
            clip: true
            cellWidth: 150
            cellHeight: 160
            readonly property var view: root.feed ? root.feed.shop : null
            model: view ? view.tile : null
            delegate: PresentItemForPet {
                required property var object
                item: object
                pending: shopGrid.view !== null && shopGrid.view.pending.indexOf(object.slot.id) >= 0
                onFeed: shopGrid.view.feed(object)
            }
        }

        Item {
            id: myArea
            anchors.fill: parent
            visible: root.state === "my"
            readonly property var view: root.feed ? root.feed.myPresents : null
            readonly property string viewState: view ? view.viewState : "loading"
            Text {
                objectName: "myMessage"
                anchors.centerIn: parent
                visible: myArea.viewState !== "normal"
                text: (Str.revision, myArea.viewState === "empty" ? Str.getBase("pet_feed_no_presents") : Str.getBase("pet_feed_loading"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 15
                color: UiStyle.textMuted
            }
            GridView {
                id: myGrid
                objectName: "myTile"
                anchors.fill: parent
                visible: myArea.viewState === "normal"
                clip: true
                cellWidth: 150
                cellHeight: 180
                model: myArea.view ? myArea.view.tile : null
                delegate: MyPresentItemToPet {
                    required property var object
                    present: object
                    view: myArea.view
                    pending: myArea.view !== null && myArea.view.pending.indexOf(object.id) >= 0
                }
            }
        }
    }
}
