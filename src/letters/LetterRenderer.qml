import QtQuick
import ZT.Ui
import ZT.Utils

// A letter of the mailbox: "sended" for an own letter (its addressee shown), "received" for
// one to the own user (its sender shown, the text dark while unread).
Item {
    id: root
    required property var modelData
    property var owner: null
    readonly property var letter: root.modelData
    objectName: "letterRow"
    state: root.letter && !root.letter.own ? "received" : "sended"
    width: ListView.view ? ListView.view.width : 520
    height: 84

    LetterRowBody {
        id: body
        width: root.width
        letter: root.letter
        user: !root.letter ? null : root.state === "sended" ? root.letter.toUser : root.letter.fromUser
        caption: (Str.revision, !root.letter ? ""
                  : root.state === "sended" ? Str.getBase("letter_sent_on", [root.letter.sendDateText])
                                            : Str.getBase("letter_received_on", [root.letter.sendDateText]))
        prefix: root.state === "sended" ? (Str.revision, Str.getBase("letter_to")) : ""
        textColor: root.state === "received" && root.letter && !root.letter.read
                   ? UiStyle.text : UiStyle.textMuted
        onClicked: if (root.owner) root.owner.openLetter(root.letter)
    }
}
