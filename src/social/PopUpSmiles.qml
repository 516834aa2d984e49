import QtQuick
import ZT.Layout.Popup
import ZT.Social
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The smile and sticker picker: the pack tabs, then the chosen tab's panel. A panel is made
// the first time its tab is chosen and kept while the picker is open.
ZTPopup {
    id: root
    implicitWidth: 452
    implicitHeight: bar.height + 300
    readonly property var picker: popup
    readonly property string current: picker ? picker.state : "stickers"
    property var visited: ({})
    onCurrentChanged: markVisited()
    Component.onCompleted: markVisited()
    function markVisited() {
        const v = Object.assign({}, visited)
        v[current] = true
        visited = v
    }
    // The tab's picture: a small copy of a tile of its pack.
    function tabPicture(tab) {
        switch (tab) {
        case "smiles": return "smile_smile"
        case "static_cats": return "s_cats01"
        case "stickers": return "hi"
        case "love_cats": return "s_love01"
        case "black_cats": return "s_black_king"
        case "hlwn_cats": return "s_hlwn_pack_01"
        default: return "horse"
        }
    }

    Row {
        id: bar
        objectName: "bar"
        // The popup's close cross stands right of the tabs.
        width: parent.width - 44
        height: 48
        Repeater {
            model: root.picker ? root.picker.tabs : []
            delegate: ChatTabGroup {
                id: tab
                required property string modelData
                objectName: "tab_" + modelData
                width: bar.width / 7
                tabState: root.current === modelData ? "selected" : "normal"
                onClicked: root.picker.selectTab(modelData)
                PictureItem {
                    readonly property real fit: Math.min(36 / Math.max(1, implicitWidth), 36 / Math.max(1, implicitHeight), 1)
                    anchors.centerIn: parent
                    source: root.tabPicture(tab.modelData)
                    width: implicitWidth * fit
                    height: implicitHeight * fit
                }
            }
        }
    }

    Item {
        id: panels
        anchors.top: bar.bottom
        width: parent.width
        height: parent.height - bar.height
        Repeater {
            model: root.picker ? root.picker.tabs : []
            delegate: Loader {
                id: panel
                required property string modelData
                objectName: "panel_" + modelData
                anchors.fill: parent
                visible: root.current === modelData
                active: root.visited[modelData] === true
                sourceComponent: modelData === "smiles" ? smilesPanel : stickerPanel
                onLoaded: item.tab = modelData

                Component {
                    id: smilesPanel
                    Flickable {
                        property string tab
                        clip: true
                        contentHeight: smileFlow.height
                        flickableDirection: Flickable.VerticalFlick
                        Flow {
                            id: smileFlow
                            objectName: "contentGroup"
                            x: 6
                            y: 6
                            width: parent.width - 12
                            spacing: 4
                            Repeater {
                                model: root.picker ? root.picker.smiles : []
                                delegate: Item {
                                    id: smile
                                    required property string modelData
                                    objectName: "smile_" + modelData
                                    width: Math.max(30, wrapper.width + 6)
                                    height: Math.max(30, wrapper.height + 6)
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 4
                                        color: "#E8F0FA"
                                        visible: smileArea.containsMouse
                                    }
                                    PictureItem {
                                        id: wrapper
                                        anchors.centerIn: parent
                                        source: "smile_" + smile.modelData
                                    }
                                    MouseArea {
                                        id: smileArea
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: root.picker.smileClicked(smile.modelData)
                                    }
                                    ToolTipHover { toolTip: smile.modelData }
                                }
                            }
                        }
                    }
                }

                Component {
                    id: stickerPanel
                    Item {
                        id: sp
                        property string tab
                        readonly property string pack: root.picker ? root.picker.packOf(tab) : ""
                        readonly property bool paid: root.picker ? root.picker.isPaidTab(tab) : false
                        readonly property bool hasBottom: paid || tab === "king_cats"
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
                                    model: root.picker ? root.picker.tilesOf(sp.tab) : []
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
                                            onClicked: root.picker.stickerClicked(sp.pack, tile.modelData)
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
                                    text: (Str.revision, root.picker.counts, root.picker.countLine(sp.pack))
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
                                price: root.picker ? String(root.picker.priceOf(sp.pack)) : ""
                                onClicked: root.picker.buy(sp.pack)
                            }
                        }
                    }
                }
            }
        }
    }
}
