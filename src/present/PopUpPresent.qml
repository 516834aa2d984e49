import QtQuick
import QtQuick.Controls
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Present

// The present shop: four tabs over one tile area. The tab shown is the shared bar's choice;
// each tab's tiles are made the first time the tab shows and kept while the shop lives.
ZTPopup {
    id: root
    implicitWidth: 660
    implicitHeight: 600
    readonly property var shop: root.popup
    readonly property string tab: shop && shop.bar ? shop.bar.selected : "presents"
    state: tab
    states: [
        State { name: "presents" },
        State { name: "flags" },
        State { name: "symbols" },
        State { name: "pets" }
    ]

    Column {
        width: parent.width
        height: parent.height
        spacing: 8
        TabLineBar {
            objectName: "barBuyPresents"
            width: parent.width
            barState: root.shop ? root.shop.bar : null
            tabs: (Str.revision, [
                {id: "presents", text: Str.getBase("shop_tab_presents")},
                {id: "flags", text: Str.getBase("shop_tab_flags")},
                {id: "symbols", text: Str.getBase("shop_tab_symbols")},
                {id: "pets", text: Str.getBase("shop_tab_pets")}
            ])
        }
        Item {
            id: area
            width: parent.width
            height: parent.height - 57
            // A tab's tiles are made the first time it shows and kept while the shop lives.
            Column {
                id: presentsLayout
                objectName: "presentsLayout"
                property bool made: false
                anchors.fill: parent
                visible: root.tab === "presents"
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: made = visible
                spacing: 8
                    Rectangle {
                        id: banner
                        objectName: "banner"
                        width: area.width
                        height: 110
                        radius: 6
                        clip: true
                        Image {
                            anchors.fill: parent
                            source: "qrc:/zt/shop/present_banner.png"
                            fillMode: Image.Tile
                        }
                        Image {
                            objectName: "bannerPicture"
                            x: 16
                            y: 5
                            width: 100
                            height: 100
                            fillMode: Image.PreserveAspectFit
                            source: root.shop && root.shop.bannerSlot ? root.shop.bannerSlot.iconSource : ""
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.shop.openBanner()
                            }
                        }
                        Column {
                            x: 136
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                objectName: "bannerTitle"
                                text: (Str.revision, Str.getBase("shop_banner_title"))
                                textFormat: Text.PlainText
                                font.family: UiStyle.fontFamily
                                font.pixelSize: 20
                                font.bold: true
                                color: "#FFFFFF"
                            }
                            Link {
                                objectName: "bannerLink"
                                text: (Str.revision, Str.getBase("shop_banner_link"))
                                color: "#FFF3C4"
                                font.pixelSize: 14
                                onClicked: root.shop.openBanner()
                            }
                        }
                    }
                    PresentTiles {
                        objectName: "presentsTile"
                        width: area.width
                        height: area.height - banner.height - 8
                        shop: root.shop
                        list: root.shop && presentsLayout.made ? root.shop.presents : null
                    }
            }
            PresentTiles {
                objectName: "flagsTile"
                property bool made: false
                anchors.fill: parent
                visible: root.tab === "flags"
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: made = visible
                shop: root.shop
                list: root.shop && made ? root.shop.flags : null
            }
            Column {
                id: symbolsLayout
                objectName: "symbolsLayout"
                property bool made: false
                anchors.fill: parent
                visible: root.tab === "symbols"
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: made = visible
                spacing: 10
                    Row {
                        spacing: 10
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: (Str.revision, Str.getBase("shop_symbols_prompt"))
                            textFormat: Text.PlainText
                            font.family: UiStyle.fontFamily
                            font.pixelSize: 14
                            color: UiStyle.text
                        }
                        Rectangle {
                            width: 260
                            height: 30
                            radius: 4
                            border.width: 1
                            border.color: UiStyle.rule
                            TextInput {
                                objectName: "symbolsInput"
                                anchors.fill: parent
                                anchors.margins: 6
                                maximumLength: 40
                                clip: true
                                font.family: UiStyle.fontFamily
                                font.pixelSize: 14
                                color: UiStyle.text
                                text: root.shop ? root.shop.symbolsText : ""
                                onTextChanged: if (root.shop && root.shop.symbolsText !== text) root.shop.symbolsText = text
                            }
                        }
                    }
                    PresentTiles {
                        objectName: "symbolsTile"
                        width: area.width
                        height: area.height - 40
                        shop: root.shop
                        list: root.shop && symbolsLayout.made ? root.shop.symbols : null
                    }
            }
            Loader {
                objectName: "petsLayout"
                anchors.fill: parent
                active: (root.tab === "pets" || item !== null) && root.shop !== null
                        && root.shop.petsView.toString() !== ""
                visible: root.tab === "pets"
                source: root.shop ? root.shop.petsView : ""
                onLoaded: if (item && item.hasOwnProperty("user")) item.user = root.shop.user
            }
        }
    }
}
