import QtQuick
import ZT.Ui
import ZT.Layout.Queen

// One sponsor of a winner: the nick and the stake.
Item {
    id: root
    property ZTQueenCandidateModel sponsor: null
    height: 30
    Rectangle {
        anchors.fill: parent
        color: "#EEF1F5"
        opacity: area.containsMouse ? 1 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
    }
    ZTUserNick {
        objectName: "sponsorNick"
        x: 12
        width: Math.min(implicitWidth, stake.x - x - 10)
        anchors.verticalCenter: parent.verticalCenter
        user: root.sponsor ? root.sponsor.user : null
        rowHovered: area.containsMouse
    }
    Row {
        id: stake
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "sponsorStake"
            text: root.sponsor ? String(root.sponsor.votes) : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            font.bold: true
        }
        IconCoin { font.pixelSize: 13 }
    }
}
