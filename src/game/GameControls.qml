pragma ComponentBehavior: Bound

import QtQuick
import ZT.Display
import ZT.Game
import ZT.Ui
import ZT.Utils

// The room's game controls over the video (the video area's slot "gameControls"): the casino
// for everyone in the room, the quiz for its owner. Both follow the shown owner's game.
Item {
    id: root
    objectName: "gameControlsView"
    // The room's video area.
    property ZTDisplayStream area
    readonly property QtObject game: area ? area.ownerGame : null
    implicitWidth: casinoPanel.visible ? casinoPanel.width : vicPanel.visible ? vicPanel.width : 0
    implicitHeight: casinoPanel.visible ? casinoPanel.height : vicPanel.visible ? vicPanel.height : 0

    CasinoBut {
        id: casino
        game: root.game
        showed: casino.game !== null
    }
    VictorinaBut {
        id: vic
        game: root.game
        showed: vic.game !== null && vic.isOwner
    }

    Rectangle {
        id: casinoPanel
        objectName: "casinoBut"
        visible: casino.showed
        width: 236
        height: 64
        radius: 8
        color: "#d91d1f24"
        border.color: "#f5b301"
        border.width: 1
        Image {
            id: chip
            objectName: "casinoPicture"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/zt/games/casino.png"
            width: 48
            height: 48
        }
        Text {
            objectName: "casinoState"
            x: chip.x + chip.width + 8
            y: 6
            width: parent.width - x - (endBut.visible ? 30 : 8)
            elide: Text.ElideRight
            text: (Str.revision, casino.stateText)
            textFormat: Text.PlainText
            color: "#ffe27a"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            objectName: "casinoMain"
            x: chip.x + chip.width + 8
            y: 26
            width: parent.width - x - (endBut.visible ? 30 : 8)
            height: 30
            radius: 4
            color: casino.pointerState === "down" ? "#b97f00" : casino.pointerState === "over" ? "#ffc62e" : "#f5b301"
            Text {
                objectName: "casinoMainText"
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: (Str.revision, casino.mainText)
                textFormat: Text.PlainText
                color: "#2b2d33"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onContainsMouseChanged: casino.pointerState = containsMouse ? "over" : "normal"
                onPressed: casino.pointerState = "down"
                onReleased: casino.pointerState = containsMouse ? "over" : "normal"
                onClicked: casino.onMainClick()
            }
        }
        IconFontello {
            id: endBut
            objectName: "casinoEnd"
            visible: casino.isOwner
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue800"
            color: "#ffffff"
            font.pixelSize: 16
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: casino.onEndClick()
            }
        }
    }

    Rectangle {
        id: vicPanel
        objectName: "victorinaBut"
        visible: vic.showed
        width: 236
        height: 64
        radius: 8
        color: "#d91d1f24"
        border.color: "#7b4fd6"
        border.width: 1
        Image {
            id: bubble
            objectName: "quizPicture"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/zt/games/quiz.png"
            width: 48
            height: 48
        }
        Rectangle {
            objectName: "vicSend"
            x: bubble.x + bubble.width + 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - 30
            height: 34
            radius: 4
            color: "#7b4fd6"
            Text {
                objectName: "vicTitle"
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: (Str.revision, vic.title)
                textFormat: Text.PlainText
                color: "#ffffff"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: vic.send()
            }
        }
        IconFontello {
            objectName: "vicSettings"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue802"
            color: "#ffffff"
            font.pixelSize: 16
            opacity: vic.pointerState === "normal" ? 0.7 : 1
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onContainsMouseChanged: vic.pointerState = containsMouse ? "over" : "normal"
                onPressed: vic.pointerState = "down"
                onClicked: vic.openSettings()
            }
        }
    }
}
