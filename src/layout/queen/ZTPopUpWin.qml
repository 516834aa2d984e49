pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.Queen

// A won election: the king or the crown, the winner, the prize and fame, the sponsors by
// stake and the rules link.
ZTPopup {
    id: root
    implicitWidth: 500
    implicitHeight: 500
    readonly property var win: root.popup
    readonly property bool king: win ? win.isKing : false

    Column {
        width: parent.width
        height: parent.height
        spacing: 8
        Image {
            objectName: "winPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 90
            source: root.king ? "qrc:/zt/queen/king.png" : "qrc:/zt/queen/crown.png"
        }
        Text {
            objectName: "winTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase(root.king ? "king_win_title" : "queen_win_title"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        ZTUserNick {
            objectName: "winnerNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.win ? root.win.queen : null
            fontSize: 15
        }
        Text {
            objectName: "winPrize"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, root.win ? Str.getBase("win_prize", [root.win.prize]) : "")
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "winFame"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, root.win ? Str.getBase("win_fame", [root.win.fame]) : "")
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            text: (Str.revision, Str.getBase("win_sponsors"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        ListView {
            id: list
            objectName: "sponsors"
            width: parent.width
            height: parent.height - y - rules.height - 8
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            model: root.win ? root.win.provider : null
            delegate: ZTQueenSponsorItem {
                required property var modelData
                width: list.width
                sponsor: modelData
            }
        }
        Link {
            id: rules
            objectName: "rulesLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("election_rules"))
            onClicked: root.win.openRules()
        }
    }
}
