pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Six priced bans of the target, the anonymous flag and the camera ban.
ZTPopup {
    id: root
    implicitWidth: Math.max(280, grid.implicitWidth)
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var ban: popup

    Column {
        id: column
        width: parent.width
        spacing: 10
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Image {
                objectName: "banPicture"
                width: 48
                height: 48
                source: "qrc:/zt/moderation/ban_bars.png"
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "banTitle"
                    text: (Str.revision, Str.getBase("ban_popup_title"))
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
                ZTUserNick {
                    objectName: "banNick"
                    user: root.ban ? root.ban.user : null
                    fontSize: 14
                }
            }
        }
        Grid {
            id: grid
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 3
            spacing: 8
            Repeater {
                model: root.ban ? root.ban.cards : null
                delegate: Rectangle {
                    id: card
                    required property int index
                    required property string time
                    required property string timeType
                    required property string price
                    objectName: "banCard" + index
                    width: 176
                    height: 96
                    radius: 4
                    color: cardArea.containsMouse ? "#F2F2F2" : "#FAFAFA"
                    border.color: "#DDDDDD"
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 4
                            Text {
                                objectName: "banTime"
                                text: card.time
                                textFormat: Text.PlainText
                                color: UiStyle.text
                                font.family: UiStyle.fontFamily
                                font.pixelSize: 22
                                font.bold: true
                            }
                            Text {
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 3
                                text: (Str.revision, card.timeType)
                                textFormat: Text.PlainText
                                color: UiStyle.text
                                font.family: UiStyle.fontFamily
                                font.pixelSize: 14
                            }
                        }
                        ZTRectbut {
                            objectName: "banPrice"
                            anchors.horizontalCenter: parent.horizontalCenter
                            type: "danger"
                            height: 30
                            label: (Str.revision, Str.getBase("ban_card_buy"))
                            price: card.price
                            onClicked: root.ban.pick(card.index)
                        }
                    }
                    MouseArea {
                        id: cardArea
                        anchors.fill: parent
                        z: -1
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.ban.pick(card.index)
                    }
                }
            }
        }
        Row {
            objectName: "banAnonim"
            spacing: 6
            Rectangle {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                border.color: "#888888"
                radius: 2
                Text {
                    anchors.centerIn: parent
                    visible: root.ban !== null && root.ban.anonim
                    text: "\u2713"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: UiStyle.text
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("ban_anonymously"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            TapHandler { onTapped: root.ban.anonim = !root.ban.anonim }
        }
        ZTRectbut {
            objectName: "cameraBanBut"
            type: "warning"
            label: (Str.revision, Str.getBase("ban_camera"))
            coinVisible: false
            onClicked: root.ban.cameraBan()
        }
    }
}
