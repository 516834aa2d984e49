import QtQuick
import ZT.Ui

// The body of a letter row: a first label, then the party's picture and nick with the
// letter's text on one line; `prefix` stands first in the group when set.
Item {
    id: root
    property var letter: null
    property var user: null
    property string caption: ""
    property string prefix: ""
    property color textColor: UiStyle.text
    signal clicked()
    width: parent ? parent.width : 520
    height: 84

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    Text {
        objectName: "firstLabel"
        x: 16
        y: 8
        width: root.width - 32
        text: root.caption
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 11
    }
    Row {
        x: 16
        y: 28
        spacing: 10
        Text {
            objectName: "sendedLabel"
            visible: root.prefix !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.prefix
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Avatar {
            objectName: "rowAvatar"
            width: 40
            height: 40
            user: root.user
        }
        Column {
            spacing: 2
            width: root.width - 120
            ZTUserNick { objectName: "rowNick"; user: root.user }
            Text {
                objectName: "txt"
                width: parent.width
                text: root.letter ? root.letter.text : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.textColor
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
        }
    }
    Delimetr { anchors.bottom: parent.bottom; width: root.width }
}
