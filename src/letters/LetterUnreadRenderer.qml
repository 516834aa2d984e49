import QtQuick
import ZT.Utils

// A letter of the unread list: always to the own user, its sender shown.
Item {
    id: root
    required property var modelData
    property var owner: null
    readonly property var letter: root.modelData
    objectName: "letterUnreadRow"
    width: ListView.view ? ListView.view.width : 520
    height: 84

    LetterRowBody {
        width: root.width
        letter: root.letter
        user: root.letter ? root.letter.fromUser : null
        caption: (Str.revision, root.letter ? Str.getBase("letter_received_on", [root.letter.sendDateText]) : "")
        onClicked: if (root.owner) root.owner.openLetter(root.letter)
    }
}
