import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Present

// A present letter of the unread list: its sender, the message and the present's picture.
Item {
    id: root
    property var modelData: null
    property var owner: null
    objectName: "presentUnreadRow"
    width: ListView.view ? ListView.view.width : 520
    height: 84

    PresentLetterRow { id: logic; letter: root.modelData }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: logic.openReceived() }

    Text {
        objectName: "thanksLabel"
        x: 16
        y: 8
        text: (Str.revision, Str.getBase("present_letter_thanks"))
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
    Row {
        x: 16
        y: 30
        spacing: 8
        Avatar { objectName: "avatar"; width: 40; height: 40; user: root.modelData ? root.modelData.fromUser : null }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            ZTUserNick { objectName: "nick"; user: root.modelData ? root.modelData.fromUser : null }
            Text {
                objectName: "txt"
                width: root.width - 220
                elide: Text.ElideRight
                text: root.modelData ? root.modelData.text : ""
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                font.underline: hover.hovered
                color: UiStyle.text
            }
        }
    }
    Image {
        objectName: "presentBitmap"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        height: 64
        fillMode: Image.PreserveAspectFit
        source: logic.presentSlot ? logic.presentSlot.iconSource : ""
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: UiStyle.rule }
}
