pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import ZT.Ui
import ZT.Ui.Buts
import ZT.Layout.Queen

// One candidate: picture, nick, stars, the votes text and the vote button.
Item {
    id: root
    property ZTQueenCandidateModel candidate: null
    signal vote()
    height: 48

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: area.containsMouse ? 0.04 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
    }
    Avatar {
        id: avatar
        objectName: "candidateAvatar"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        user: root.candidate ? root.candidate.user : null
    }
    ZTUserNick {
        objectName: "candidateNick"
        x: avatar.x + avatar.width + 10
        width: Math.min(implicitWidth, stars.x - x - 10)
        anchors.verticalCenter: parent.verticalCenter
        user: root.candidate ? root.candidate.user : null
        rowHovered: area.containsMouse
    }
    Row {
        id: stars
        objectName: "candidateStars"
        x: parent.width - 320
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Repeater {
            model: 5
            Image {
                required property int index
                objectName: "starImage"
                width: 16
                height: 16
                source: root.candidate && index < root.candidate.stars ? "qrc:/zt/legions/star_activ.png"
                                                                       : "qrc:/zt/legions/star_passiv.png"
            }
        }
    }
    Text {
        objectName: "candidateVotes"
        anchors.right: voteBut.left
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: root.candidate ? root.candidate.votesText : ""
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        font.bold: true
    }
    ZTRectbut {
        id: voteBut
        objectName: "voteBut"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        coinVisible: false
        image: Screen.devicePixelRatio >= 3 ? "qrc:/zt/queen/thumb_up_3x.png"
             : Screen.devicePixelRatio >= 2 ? "qrc:/zt/queen/thumb_up_2x.png" : "qrc:/zt/queen/thumb_up.png"
        imageScale: 1 / Math.max(1, Math.floor(Screen.devicePixelRatio))
        onClicked: root.vote()
    }
}
