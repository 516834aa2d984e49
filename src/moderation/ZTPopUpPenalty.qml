pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Social
import ZT.Layout.Popup

// Five paid punishments of the target, each a card with its sticker.
ZTPopup {
    id: root
    implicitWidth: 5 * 130 + 4 * 8
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var penalty: popup

    Column {
        id: column
        width: parent.width
        spacing: 10
        Text {
            objectName: "penaltyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.penalty ? root.penalty.title : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Flow {
            id: tiles
            width: parent.width
            spacing: 8
            Repeater {
                model: root.penalty ? root.penalty.cards : null
                delegate: Rectangle {
                    id: card
                    required property int index
                    required property var modelData
                    objectName: "penaltyCard" + index
                    width: 130
                    height: 170
                    radius: 4
                    clip: true
                    color: cardArea.containsMouse ? "#FFF4F4" : "#FFFFFF"
                    border.color: "#DDDDDD"
                    Item {
                        id: stickerBox
                        x: 0; y: 8
                        width: card.width
                        height: 80
                        StickerItem {
                            objectName: "penaltySticker"
                            anchors.centerIn: parent
                            scale: card.modelData.stickerScale
                            stickerType: "punish"
                            type: card.modelData.sticker
                            stickerOffsetX: card.modelData.stickerOffsetX
                        }
                    }
                    Text {
                        objectName: "penaltyName"
                        anchors.top: stickerBox.bottom
                        anchors.topMargin: 6
                        width: card.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: (Str.revision, card.modelData.title)
                        textFormat: Text.PlainText
                        color: UiStyle.text
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                    }
                    ZTRectbut {
                        objectName: "penaltyPrice"
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 8
                        anchors.horizontalCenter: parent.horizontalCenter
                        type: "danger"
                        height: 30
                        label: (Str.revision, Str.getBase("penalty_buy"))
                        price: card.modelData.Price
                        onClicked: root.penalty.pick(card.index)
                    }
                    MouseArea {
                        id: cardArea
                        anchors.fill: parent
                        z: -1
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.penalty.pick(card.index)
                    }
                }
            }
        }
    }
}
