pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Achievements
import ZT.Layout.User

// The own info page: who the user is and how far, PRO with its switches, the wages, the
// city game, the own id and log-out. Each control calls the page's act with its key.
Flickable {
    id: root
    property var page: null
    readonly property var user: root.page ? root.page.user : null
    readonly property bool pro: root.user !== null && root.user.isPro
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        x: 24
        y: 20
        width: root.width - 48
        spacing: 14

        Row {
            spacing: 18
            Avatar {
                objectName: "infoAvatar"
                width: 96
                height: 96
                user: root.user
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page.act("edit") }
            }
            Column {
                width: column.width - 114
                spacing: 6
                ZTUserNick {
                    objectName: "infoNick"
                    width: parent.width
                    user: root.user
                    fontSize: 18
                    interactive: false
                }
                Text {
                    objectName: "infoFame"
                    text: (Str.revision, root.user ? Str.getBase("me_info_fame", [root.user.fame, root.page.fameLevel]) : "")
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    objectName: "nextLevel"
                    visible: text !== ""
                    text: root.page ? root.page.nextLevelText : ""
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    objectName: "infoRecs"
                    text: (Str.revision, root.user ? Str.getBase("me_info_reputation", [root.user.myrecs]) : "")
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                }
                Row {
                    spacing: 16
                    Link {
                        objectName: "editBut"
                        text: (Str.revision, Str.getBase("me_info_edit"))
                        onClicked: root.page.act("edit")
                    }
                    Link {
                        objectName: "descrBut"
                        text: (Str.revision, Str.getBase("me_info_descr"))
                        onClicked: root.page.act("descr")
                    }
                }
            }
        }

        Delimetr { width: column.width }

        Row {
            spacing: 10
            Link {
                objectName: "proLink"
                text: "PRO"
                font.pixelSize: 16
                font.weight: Font.Bold
                onClicked: root.page.act("aboutPro")
            }
            Text {
                objectName: "proEnd"
                anchors.verticalCenter: parent.verticalCenter
                text: root.page ? root.page.proEndText : ""
                textFormat: Text.PlainText
                color: root.pro ? UiStyle.text : UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            Link {
                objectName: "proLink2"
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, root.pro ? Str.getBase("me_info_pro_extend") : Str.getBase("me_info_pro_buy"))
                onClicked: root.page.act("aboutPro")
            }
        }

        Item {
            width: column.width
            height: 28
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("me_info_invisibility"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            Switch {
                id: invSwitch
                objectName: "InvSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                isTurnedOn: root.user !== null && root.user.pro_invisibility
                opacity: root.pro ? 1 : 0.5
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page.act("invisibility") }
            }
        }

        Item {
            width: column.width
            height: 28
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("me_info_block_level"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            Link {
                objectName: "blockLevel"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, root.user ? Str.getBase("me_info_block_level_value", [root.user.ignore_level]) : "")
                onClicked: root.page.act("blockLevel")
            }
        }

        Delimetr { width: column.width }

        Row {
            spacing: 14
            ButBlackForPopUpUserActions {
                objectName: "priceBut"
                width: 220
                label: root.page ? root.page.wagesText : ""
                labelColor: root.page && root.page.wagesReady ? "#f0b43c" : "#8d919b"
                onClicked: root.page.act("wages")
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: column.width - 234
                text: (Str.revision, Str.getBase("me_info_wages_about"))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
            }
        }

        Link {
            objectName: "cityGame"
            text: (Str.revision, root.page && root.page.cityLvlText !== "" ? root.page.cityLvlText : Str.getBase("me_info_city_game"))
            onClicked: root.page.act("cityGame")
        }

        Link {
            objectName: "LblAchievs"
            text: (Str.revision, Str.getBase("me_info_achievements"))
            onClicked: root.page.act("achievements")
        }

        AchievementsList {
            objectName: "infoAchievements"
            width: column.width
            height: implicitHeight
            user: root.user
        }

        Delimetr { width: column.width }

        Row {
            spacing: 8
            Text {
                text: (Str.revision, Str.getBase("me_info_my_id"))
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
            }
            Link {
                objectName: "ownId"
                text: root.user ? root.user.id : ""
                color: UiStyle.text
                font.pixelSize: 12
                onClicked: root.page.act("copyId")
            }
        }

        Link {
            objectName: "logOut"
            text: (Str.revision, Str.getBase("me_info_log_out"))
            color: "#c0392b"
            onClicked: root.page.act("logOut")
        }
    }
}
