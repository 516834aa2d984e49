import QtQuick
import QtQuick.Layouts
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// One letter: the other party in the header, the text with the chat markup, and the answer,
// edit (an own unread letter), forward, complain (not on an own letter) and delete buttons.
ZTPopup {
    id: root
    implicitWidth: 540
    implicitHeight: header.height + textArea.height + bar.height + 24
    readonly property var letter: root.popup ? root.popup.letter : null
    readonly property string viewState: root.popup ? root.popup.viewState : ""
    readonly property bool sended: root.viewState === "sendedNoRead" || root.viewState === "sendedRead"

    Item {
        id: page
        objectName: "letterPage"
        anchors.fill: parent

        PaperSeamTopH {
            id: header
            width: parent.width
            height: 96
            Text {
                objectName: "sendedLabel"
                visible: root.sended
                text: (Str.revision, Str.getBase("letter_to"))
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            Avatar {
                objectName: "viewAvatar"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                user: root.popup ? root.popup.party : null
            }
            Column {
                Layout.fillWidth: true
                spacing: 4
                ZTUserNick { objectName: "viewNick"; user: root.popup ? root.popup.party : null }
                Text {
                    objectName: "stateLabel"
                    width: parent.width
                    text: (Str.revision, !root.popup ? ""
                           : root.viewState === "sendedNoRead" ? Str.getBase("letter_state_sendedNoRead", [root.popup.dateText])
                           : root.viewState === "sendedRead" ? Str.getBase("letter_state_sendedRead", [root.popup.dateText])
                           : root.viewState === "receivedNoRed" ? Str.getBase("letter_state_receivedNoRed", [root.popup.dateText])
                                                                : Str.getBase("letter_state_receivedRead", [root.popup.dateText]))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        Flickable {
            id: textArea
            y: header.height + 12
            x: 35
            width: parent.width - 70
            height: Math.min(400, letterText.implicitHeight)
            contentHeight: letterText.implicitHeight
            clip: true
            SmartTextItem {
                id: letterText
                objectName: "letterText"
                width: textArea.width
                block: root.popup ? root.popup.letterRender : null
            }
        }
        ButtonBarBottom {
            id: bar
            anchors.bottom: parent.bottom
            width: parent.width
            ButtonFlat {
                objectName: "answerBut"
                text: (Str.revision, root.sended ? Str.getBase("letter_write_again") : Str.getBase("letter_answer"))
                onClicked: root.popup.answer()
            }
            ButtonFlat {
                objectName: "editBut"
                visible: root.viewState === "sendedNoRead"
                text: (Str.revision, Str.getBase("letter_edit"))
                onClicked: root.popup.edit()
            }
            ButtonFlat {
                objectName: "forwardBut"
                text: (Str.revision, Str.getBase("letter_forward"))
                onClicked: root.popup.forward()
            }
            ButtonFlat {
                objectName: "complainBut"
                visible: root.popup ? root.popup.canComplain : false
                text: (Str.revision, Str.getBase("letter_complain"))
                // The picture is taken before the view closes.
                onClicked: page.grabToImage(result => root.popup.complain(result.image))
            }
            Item { Layout.fillWidth: true }
            ButtonFlat {
                objectName: "deleteBut"
                text: (Str.revision, Str.getBase("letter_delete"))
                onClicked: root.popup.remove()
            }
        }
    }
}
