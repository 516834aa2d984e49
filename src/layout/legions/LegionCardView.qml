import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Legions

// A legion's card: LegionCardView { card: page.card }. Its emblem, title link, owner, text,
// figures, and the buttons the card's host and my membership allow: edit (owner's controls),
// wages and leave (a member who does not own it).
Item {
    id: root
    property var card: null // a LegionCard
    readonly property var legion: card ? card.legion : null
    readonly property var owner: card ? card.user : null
    implicitWidth: 420
    implicitHeight: Math.max(emblem.height, info.implicitHeight) + 8

    LegionEmblema {
        id: emblem
        objectName: "cardEmblem"
        x: 0
        y: 4
        width: implicitWidth
        height: implicitHeight
        legionId: root.legion ? root.legion.id : ""
    }
    // The card reloads this emblem when a new picture has come.
    onCardChanged: if (card) card.emblema = emblem
    Component.onCompleted: if (card) card.emblema = emblem
    Column {
        id: info
        x: emblem.width + 16
        y: 4
        width: root.width - x
        spacing: 5
        LegionNick {
            objectName: "cardTitle"
            width: Math.min(implicitWidth, parent.width)
            legion: root.legion
            font.pixelSize: 16
        }
        Row {
            spacing: 6
            Text {
                objectName: "cardOwnerLabel"
                text: (Str.revision, Str.getBase("legion_owner"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "cardOwner"; user: root.owner; fontSize: 12 }
        }
        Text {
            objectName: "cardText"
            width: parent.width
            text: root.legion ? root.legion.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: UiStyle.text
            visible: text !== ""
        }
        Row {
            spacing: 14
            Text {
                objectName: "cardMembers"
                text: (Str.revision, Str.getBase("legion_members_p", [root.legion ? root.legion.numUsers : 0]))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: UiStyle.text
            }
            Text {
                objectName: "cardFame"
                text: (Str.revision, Str.getBase("legion_fame_p", [root.legion ? root.legion.fame : 0]))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: UiStyle.text
            }
            Row {
                spacing: 3
                IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 12 }
                Text {
                    objectName: "cardMoney"
                    text: root.owner ? String(root.owner.money) : "0"
                    textFormat: Text.PlainText
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                    color: UiStyle.text
                }
            }
        }
        Text {
            objectName: "cardWagesText"
            width: parent.width
            visible: root.card !== null && root.card.isMember && !root.card.isOwner
            text: root.card ? root.card.wagesText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 11
            color: UiStyle.textMuted
        }
        Row {
            spacing: 8
            ZTRectbut {
                objectName: "cardEditBut"
                showed: root.card !== null && root.card.isEditButtonsVisible && root.card.isOwner
                visible: showed
                type: "primary"
                label: (Str.revision, Str.getBase("legion_edit"))
                onClicked: root.card.edit()
            }
            ZTRectbut {
                objectName: "cardWagesBut"
                showed: root.card !== null && root.card.isMember && !root.card.isOwner
                visible: showed
                type: "primary"
                label: (Str.revision, Str.getBase("legion_wages"))
                onClicked: root.card.wages()
            }
            ZTRectbut {
                objectName: "cardLeaveBut"
                showed: root.card !== null && root.card.isMember && !root.card.isOwner
                visible: showed
                label: (Str.revision, Str.getBase("legion_leave"))
                onClicked: root.card.leave()
            }
        }
    }
}
