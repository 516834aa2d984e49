import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// A replay player popup: the author and the date, the player of its kind, the play button,
// the play line with the time, the size toggle and, for a video file, the link to the file.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: model && model.fullSize ? 100000 : (model ? model.fixedWidth : 440)
    implicitHeight: model && model.fullSize ? 100000 : (model ? model.fixedHeight : 400)
    // The player stays with the popup object; each showing lends it this view's screen.
    onModelChanged: if (model) model.attach(screen)
    Component.onDestruction: if (model) model.detach(screen)

    Item {
        id: header
        objectName: "replayHeader"
        width: parent.width
        height: 32
        ZTUserNick {
            id: nick
            objectName: "replayNick"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            user: root.model ? root.model.user : null
            fontSize: 14
        }
        Text {
            objectName: "replayDate"
            anchors.left: nick.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 40
            anchors.verticalCenter: parent.verticalCenter
            text: root.model ? root.model.dateText : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
    }

    Rectangle {
        id: screen
        objectName: "playerHost"
        anchors.top: header.bottom
        anchors.topMargin: 6
        anchors.bottom: controls.top
        anchors.left: parent.left
        anchors.right: parent.right
        color: "#101114"
        Text {
            objectName: "playerMissing"
            anchors.centerIn: parent
            width: parent.width - 40
            visible: root.model ? root.model.playerMissing : false
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: (Str.revision, Str.getBase("replay_player_missing"))
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
    }

    Item {
        id: controls
        objectName: "replayControls"
        anchors.bottom: link.top
        width: parent.width
        height: 44
        IconFontello {
            id: playBut
            objectName: "playBut"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: root.model ? root.model.playGlyph : "\ue83c"
            font.pixelSize: 22
            color: playArea.containsMouse ? UiStyle.accent : UiStyle.text
            MouseArea {
                id: playArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.playClick()
            }
        }
        PlayLine {
            id: playline
            objectName: "playline"
            anchors.left: playBut.right
            anchors.leftMargin: 14
            anchors.right: timeLbl.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            percent: root.model ? root.model.percent : 0
            onStartChange: root.model.startChangePlayhead()
            onPreChangePercent: share => root.model.preChangePlayhead(share)
            onChangePercent: share => root.model.changePlayhead(share)
        }
        Text {
            id: timeLbl
            objectName: "timeLabel"
            anchors.right: sizeBut.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.model ? root.model.timeText : ""
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        IconFontello {
            id: sizeBut
            objectName: "sizeBut"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue806"
            font.pixelSize: 18
            color: sizeArea.containsMouse ? UiStyle.accent : UiStyle.text
            MouseArea {
                id: sizeArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.toggleSize()
            }
        }
    }

    Item {
        id: link
        anchors.bottom: parent.bottom
        width: parent.width
        height: linkText.visible ? 22 : 0
        Link {
            id: linkText
            objectName: "videoFileLink"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.top: parent.top
            visible: root.model ? root.model.linkText !== "" : false
            text: root.model ? root.model.linkText : ""
            onClicked: root.model.linkClick()
        }
    }
}
