pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Queen

// One election: the ruler, the bank, the stake limit, the countdown, my stake on myself and
// the candidates with their stars and stakes.
Item {
    id: root
    property BoxQueen box: null
    readonly property bool female: box ? box.isFemaleVotings : true
    objectName: female ? "boxQueen" : "boxKing"

    Preloader {
        objectName: "queenPreloader"
        anchors.centerIn: parent
        visible: !root.box || root.box.state === "loading"
    }

    Item {
        id: normal
        anchors.fill: parent
        visible: root.box !== null && root.box.state === "normal"

        Rectangle {
            id: head
            width: parent.width
            height: 112
            color: "#F4F5F7"
            radius: 6
            Image {
                id: crown
                objectName: "rulerPicture"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 120
                height: 90
                source: root.female ? "qrc:/zt/queen/crown.png" : "qrc:/zt/queen/king.png"
            }
            Column {
                x: crown.x + crown.width + 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    text: (Str.revision, Str.getBase(root.female ? "reigning_queen" : "reigning_king"))
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
                Row {
                    spacing: 8
                    Avatar {
                        objectName: "rulerAvatar"
                        width: 36
                        height: 36
                        visible: root.box !== null && root.box.queen !== null
                        user: root.box ? root.box.queen : null
                    }
                    ZTUserNick {
                        objectName: "rulerNick"
                        anchors.verticalCenter: parent.verticalCenter
                        user: root.box ? root.box.queen : null
                        visible: root.box !== null && root.box.queen !== null
                    }
                    Text {
                        objectName: "noRuler"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.box !== null && root.box.queen === null
                        text: (Str.revision, Str.getBase("no_ruler_yet"))
                        textFormat: Text.PlainText
                        color: UiStyle.textMuted
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                    }
                }
            }
            Column {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "coronationDescr"
                    anchors.right: parent.right
                    text: (Str.revision, root.box ? root.box.coronationTimeDescr : "")
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    objectName: "coronationTime"
                    anchors.right: parent.right
                    text: (Str.revision, root.box ? root.box.coronationTime : "")
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                }
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    Text {
                        text: (Str.revision, Str.getBase("election_bank"))
                        textFormat: Text.PlainText
                        color: UiStyle.textMuted
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                    }
                    Text {
                        objectName: "bankAmount"
                        text: root.box ? String(root.box.totalMoney) : ""
                        textFormat: Text.PlainText
                        color: UiStyle.text
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                        font.bold: true
                    }
                    IconCoin { objectName: "bankCoin"; font.pixelSize: 13 }
                }
                Text {
                    objectName: "maxStake"
                    anchors.right: parent.right
                    text: (Str.revision, root.box ? Str.getBase("election_max_stake", [root.box.maxStake]) : "")
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        ZTRectbut {
            id: participate
            objectName: "participate"
            y: head.height + 10
            anchors.horizontalCenter: parent.horizontalCenter
            label: (Str.revision, Str.getBase("election_participate"))
            price: "500"
            onClicked: root.box.participate()
        }
        ListView {
            id: list
            objectName: "candidates"
            y: participate.y + participate.height + 10
            width: parent.width
            height: parent.height - y
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            model: root.box ? root.box.provider : null
            delegate: ZTKingCandidateItem {
                required property var modelData
                width: list.width
                candidate: modelData
                onVote: root.box.vote(modelData)
            }
        }
        Text {
            objectName: "noCandidates"
            visible: list.count === 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: list.y + 24
            text: (Str.revision, Str.getBase("election_no_candidates"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
}
