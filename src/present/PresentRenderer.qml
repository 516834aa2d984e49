import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Present

// A present letter of the mailbox: "sended" (the own user gave it; its addressee shown, a
// label first) or "received" (its sender shown, the text in the present colour).
Item {
    id: root
    property var modelData: null
    property var owner: null
    objectName: "presentRow"
    state: logic.rowState
    states: [State { name: "sended" }, State { name: "received" }]
    width: ListView.view ? ListView.view.width : 520
    height: 84

    PresentLetterRow { id: logic; letter: root.modelData }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: logic.open() }

    Text {
        objectName: "heading"
        x: 16
        y: 8
        width: root.width - 120
        text: (Str.revision, root.state === "sended" ? Str.getBase("present_letter_sent") : Str.getBase("present_letter_received"))
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
    Row {
        x: 16
        y: 30
        spacing: 8
        Text {
            objectName: "toLabel"
            visible: root.state === "sended"
            anchors.verticalCenter: parent.verticalCenter
            text: (Str.revision, Str.getBase("present_letter_to"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Avatar {
            objectName: "avatar"
            width: 40
            height: 40
            user: !root.modelData ? null : root.state === "sended" ? root.modelData.toUser : root.modelData.fromUser
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            ZTUserNick {
                objectName: "nick"
                user: !root.modelData ? null : root.state === "sended" ? root.modelData.toUser : root.modelData.fromUser
            }
            Text {
                objectName: "txt"
                width: root.width - 220
                elide: Text.ElideRight
                text: root.modelData ? root.modelData.text : ""
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                font.underline: hover.hovered
                color: root.state === "received" ? "#8a4b00" : UiStyle.text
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
