pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Achievements
import ZT.Layout.Popup
import ZT.Layout.User

// The card of another user: who it is, then every action on the user. Each control calls
// the card's act with its key; the rows are the ones the card offers now.
ZTPopup {
    id: root
    readonly property var card: popup
    readonly property var user: card ? card.user : null
    implicitWidth: 520
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 0

        Rectangle {
            width: parent.width
            height: head.implicitHeight + 32
            color: "#f4f4f6"
            Row {
                id: head
                x: 20
                y: 16
                spacing: 16
                Avatar {
                    objectName: "cardAvatar"
                    width: 96
                    height: 96
                    user: root.user
                    // The picture opens the details, not another card.
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.card.act("info") }
                }
                Column {
                    width: 360
                    spacing: 6
                    ZTUserNick {
                        objectName: "cardNick"
                        width: parent.width
                        user: root.user
                        fontSize: 18
                        interactive: false
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.card.act("info") }
                    }
                    Link {
                        objectName: "cardLegion"
                        text: root.card ? root.card.legionDescr : ""
                        color: UiStyle.text
                        onClicked: root.card.act("legion")
                    }
                    Link {
                        objectName: "cardDescr"
                        width: parent.width
                        visible: root.user !== null && root.user.descr !== ""
                        text: root.user ? root.user.descr : ""
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        onClicked: root.card.act("descr")
                    }
                    Link {
                        objectName: "cardCityGame"
                        visible: text !== ""
                        text: root.card ? root.card.cityLvl : ""
                        onClicked: root.card.act("cityGame")
                    }
                    Text {
                        objectName: "cardFans"
                        text: root.card ? root.card.fansText : ""
                        textFormat: Text.PlainText
                        color: "#6a6d75"
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 12
            bottomPadding: 12
            spacing: 14
            ButCircleBlack {
                objectName: "cardComplain"
                icon: "\ue80a"
                onClicked: root.card.act("complain")
            }
            Link {
                objectName: "recLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.card ? root.card.recText : ""
                color: UiStyle.text
                font.pixelSize: 15
                onClicked: root.card.act("rep")
            }
            ButCircleBlack {
                objectName: "cardPraise"
                icon: "\ue82c"
                onClicked: root.card.act("praise")
            }
        }

        Grid {
            id: buttons
            width: parent.width
            columns: 2
            readonly property real cell: width / 2
            ButBlackForPopUpUserActions {
                objectName: "cardRoom"
                width: buttons.cell
                label: (Str.revision, Str.getBase("card_room"))
                onClicked: root.card.act("room")
            }
            ButBlackForPopUpUserActions {
                objectName: "cardRoom2"
                width: buttons.cell
                label: (Str.revision, Str.getBase("card_room2"))
                onClicked: root.card.act("room2")
            }
            ButBlackForPopUpUserActions {
                objectName: "cardChat"
                width: buttons.cell
                label: (Str.revision, Str.getBase("card_chat"))
                onClicked: root.card.act("chat")
            }
            ButBlackForPopUpUserActions {
                objectName: "cardFan"
                width: buttons.cell
                labelColor: root.card && root.card.isIdol ? "#f0a0b0" : "#c8cacf"
                label: (Str.revision, Str.getBase(root.card && root.card.isIdol ? "card_unfollow" : "card_follow"))
                onClicked: root.card.act("fan")
            }
        }

        Column {
            id: items
            objectName: "cardItems"
            width: parent.width
            topPadding: 8
            bottomPadding: 8
            Repeater {
                model: root.card ? root.card.rows : []
                delegate: ZTActionMenuItem {
                    required property var modelData
                    objectName: "row_" + modelData.key
                    width: items.width
                    icon: modelData.icon
                    title: modelData.title
                    onClicked: root.card.act(modelData.key)
                }
            }
        }

        Link {
            objectName: "cardBail"
            x: 20
            visible: root.card !== null && root.card.canBail
            text: (Str.revision, Str.getBase("card_bail"))
            onClicked: root.card.act("bail")
        }

        Item {
            width: parent.width
            height: links.implicitHeight + 24
            SocialButtons {
                id: links
                objectName: "cardLinks"
                x: 20
                y: 8
                user: root.user
            }
        }

        AchievementsList {
            objectName: "cardAchievements"
            x: 14
            width: parent.width - 28
            height: implicitHeight
            mini: true
            user: root.user
        }
    }
}
