import QtQuick
import ZT.Game
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The vote button: an icon, its text when it fits, the price while the vote costs coins, and
// the cost bar that runs down to the free vote.
BaseBut {
    id: root
    objectName: "voteBut"
    declaredStates: ["normal", "over", "down"]
    clip: true
    implicitWidth: 150
    readonly property alias voteState: vs
    readonly property bool labelShown: Rounds.current !== null
            ? vs.isShowLabel(labelMetr.width, root.width, priceBlock.width, iconBlock.width, vs.isPaid) : true

    ZTRoundVoteState {
        id: vs
        width: root.width
    }
    Rectangle {
        id: bg
        anchors.fill: parent
        color: "#2f3237"
    }
    Rectangle {
        id: costRect
        objectName: "CostRect"
        anchors.bottom: parent.bottom
        height: 3
        width: vs.costWidth
        visible: vs.costVisible
        color: "#f5b301"
    }
    Text {
        id: labelMetr
        visible: false
        text: (Str.revision, Str.getBase("rounds_vote"))
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        font.bold: true
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Text {
            id: iconBlock
            objectName: "iconBlock"
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue808"
            color: "#e85d75"
            font.family: "Fontello"
            font.pixelSize: 16
        }
        Text {
            id: labelBlock
            objectName: "labelBlock"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.labelShown
            text: labelMetr.text
            textFormat: Text.PlainText
            color: "#ffffff"
            font: labelMetr.font
        }
        Row {
            id: priceBlock
            objectName: "priceBlock"
            anchors.verticalCenter: parent.verticalCenter
            visible: vs.isPaid
            spacing: 3
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue823"
                color: "#f5b301"
                font.family: "Fontello"
                font.pixelSize: 13
            }
            Text {
                id: lblPrice
                objectName: "lblPrice"
                text: vs.priceText
                textFormat: Text.PlainText
                color: "#f5b301"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                font.bold: true
            }
        }
        Text {
            objectName: "freeText"
            anchors.verticalCenter: parent.verticalCenter
            visible: !vs.isPaid && Rounds.current !== null
            text: (Str.revision, Str.getBase("rounds_free"))
            textFormat: Text.PlainText
            color: "#69d27c"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
    }
    states: [
        State { name: "over"; PropertyChanges { target: bg; color: "#3e4148" } },
        State { name: "down"; PropertyChanges { target: bg; color: "#3e4148" } }
    ]
}
