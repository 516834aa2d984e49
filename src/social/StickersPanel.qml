pragma ComponentBehavior: Bound
import QtQuick
import ZT.Social
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// A sticker panel of the picker: the tiles of its tab in the table's order; the paid packs
// and the royal one add a bottom row (the count line and the buy button of a paid pack).
Item {
    id: sp
    required property var picker
    required property string tab
    readonly property string pack: sp.picker ? sp.picker.packOf(sp.tab) : ""
    readonly property bool paid: sp.picker ? sp.picker.isPaidTab(sp.tab) : false
    readonly property bool hasBottom: sp.paid || sp.tab === "king_cats"
    Flickable {
        id: tiles
        width: parent.width
        height: parent.height - (sp.hasBottom ? bottom.height + 1 : 0)
        clip: true
        contentHeight: stickerFlow.height + 12
        flickableDirection: Flickable.VerticalFlick
        Flow {
            id: stickerFlow
            objectName: "contentGroup"
            x: 6
            y: 6
            width: parent.width - 12
            spacing: 4
            Repeater {
                model: sp.picker ? sp.picker.tilesOf(sp.tab) : []
                delegate: Item {
                    id: tile
                    required property string modelData
                    objectName: "sticker_" + sp.pack + "_" + modelData
                    width: Math.max(40, sticker.width + 6)
                    height: Math.max(40, sticker.height + 6)
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: "#E8F0FA"
                        border.color: "#B8CCE4"
                        visible: tileArea.containsMouse
                    }
                    StickerItem {
                        id: sticker
                        anchors.centerIn: parent
                        type: tile.modelData
                        stickerType: sp.pack
                    }
                    MouseArea {
                        id: tileArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: sp.picker.stickerClicked(sp.pack, tile.modelData)
                    }
                }
            }
        }
    }
    Rectangle {
        visible: sp.hasBottom
        anchors.bottom: bottom.top
        width: parent.width
        height: 1
        color: "#D7DAE0"
    }
    Item {
        id: bottom
        visible: sp.hasBottom
        anchors.bottom: parent.bottom
        width: parent.width
        height: 48
        Column {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: (Str.revision, sp.paid ? Str.getBase("stickers_paid_pack") : Str.getBase("stickers_king_pack"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.text
            }
            Text {
                objectName: "stCountLabel"
                visible: sp.paid
                text: (Str.revision, sp.picker.counts, sp.picker.countLine(sp.pack))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                font.bold: true
                color: UiStyle.text
            }
        }
        ZTRectbut {
            objectName: "buyBut"
            visible: sp.paid
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            type: "success"
            label: (Str.revision, Str.getBase("stickers_buy_100"))
            price: sp.picker ? String(sp.picker.priceOf(sp.pack)) : ""
            onClicked: sp.picker.buy(sp.pack)
        }
    }
}
