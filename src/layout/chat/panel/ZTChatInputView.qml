import QtQuick
import ZT.Chat.Panel
import ZT.Core
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The chat input bar: the addressee (a select button with his nick and a cross) and the way
// of writing to him, the text field with its prompt, the smile and camera-link buttons and
// the send buttons of the state. The rules are `input`'s.
Rectangle {
    id: root
    required property ZTChatInput input
    readonly property string inputState: input.currentState
    readonly property bool hasAddressee: inputState === "normal" || inputState === "whisper" || inputState === "shout"
    // The text field keeps at least this width; in a narrow bar the smile and camera-link
    // buttons give way first, then the shout button beside the send button, and the prompt
    // is elided.
    readonly property int minFieldWidth: 140
    readonly property real sendWidth: (sendBut.visible ? sendBut.width + buttons.spacing : 0)
                                      + (sendButPriv.visible ? sendButPriv.width + buttons.spacing : 0)
    readonly property bool shoutFits: fieldRow.width - fieldRow.spacing - sendWidth - shoutBut.width - buttons.spacing
                                      >= minFieldWidth
    readonly property real sendButtonsWidth: sendWidth + (shoutBut.visible ? shoutBut.width + buttons.spacing : 0)
    readonly property real roomForExtras: fieldRow.width - fieldRow.spacing - sendButtonsWidth - minFieldWidth
    color: "#F4F5F7"
    implicitHeight: column.implicitHeight + 12
    height: implicitHeight
    onHeightChanged: input.groupResized()

    Rectangle { width: parent.width; height: 1; color: "#D7DAE0" }

    Connections {
        target: root.input
        function onFocusRequested() { field.forceActiveFocus() }
        function onFocusDropped() { field.focus = false; root.forceActiveFocus() }
    }

    Column {
        id: column
        x: 8
        y: 6
        width: parent.width - 16
        spacing: 6

        Text {
            objectName: "notice"
            visible: root.input.notice !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: root.input.notice
            textFormat: Text.PlainText
            color: "#B33F00"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }

        // The addressee and the way of writing to him.
        Row {
            objectName: "addresseeRow"
            visible: root.hasAddressee
            height: visible ? 28 : 0
            spacing: 6
            ButSelect {
                objectName: "addresseeBut"
                width: 28
                height: 28
                type: root.inputState === "whisper" ? "info" : root.inputState === "shout" ? "warning" : "primary"
                onClicked: root.input.addresseeClicked()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                readonly property string whisperTo: (Str.revision, Str.getBase("chat_whisper_to"))
                readonly property string shoutTo: (Str.revision, Str.getBase("chat_shout_to"))
                readonly property string writeTo: (Str.revision, Str.getBase("chat_write_to"))
                text: root.inputState === "whisper" ? whisperTo : root.inputState === "shout" ? shoutTo : writeTo
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            ZTUserNick {
                objectName: "addresseeNick"
                anchors.verticalCenter: parent.verticalCenter
                user: root.input.touser
                interactive: false
            }
            ButCross {
                objectName: "addresseeCross"
                anchors.verticalCenter: parent.verticalCenter
                size: 10
                color: "#8A8F98"
                colorOver: "#000000"
                onClicked: root.input.crossClicked()
            }
        }

        // The choice row of the state "select".
        Row {
            objectName: "choiceRow"
            visible: root.inputState === "select"
            height: visible ? 32 : 0
            spacing: 6
            ZTRectbut {
                id: writeBut
                objectName: "writeMessageBut"
                type: "primary"
                height: 32
                label: (Str.revision, root.input.writeLabelKey(column.width / 3) === "write_message" ? Str.getBase("write_message")
                                                                                                  : Str.getBase("write"))
                onClicked: root.input.choose("normal")
            }
            ZTRectbut {
                objectName: "whisperBut"
                type: "info"
                height: 32
                label: (Str.revision, Str.getBase("chat_whisper"))
                onClicked: root.input.choose("whisper")
            }
            ZTRectbut {
                objectName: "shoutChoiceBut"
                type: "warning"
                height: 32
                label: (Str.revision, Str.getBase("chat_shout"))
                onClicked: root.input.choose("shout")
            }
        }

        Row {
            id: fieldRow
            width: parent.width
            spacing: 4

            Rectangle {
                id: frame
                objectName: "txtFrame"
                width: Math.max(root.minFieldWidth, fieldRow.width - buttons.width - fieldRow.spacing)
                height: Math.min(4, Math.max(1, field.lineCount)) * field.fontLine + 14
                radius: 4
                color: "#FFFFFF"
                border.color: field.activeFocus ? "#428BCA" : "#D7DAE0"

                Flickable {
                    id: flick
                    x: 8
                    y: 7
                    width: parent.width - 16
                    height: parent.height - 14
                    clip: true
                    contentHeight: field.contentHeight
                    interactive: contentHeight > height
                    TextEdit {
                        id: field
                        objectName: "txt"
                        readonly property real fontLine: Math.ceil(fontMetrics.height)
                        width: flick.width
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        selectByMouse: true
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 14
                        color: UiStyle.text
                        text: root.input.text
                        onTextChanged: root.input.text = text
                        onCursorRectangleChanged: if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                            flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                        onActiveFocusChanged: {
                            if (activeFocus)
                                cursorPosition = length
                            root.input.focusChanged(activeFocus)
                        }
                        Keys.onPressed: event => event.accepted = root.input.keyDown(event.key)
                        FontMetrics { id: fontMetrics; font: field.font }
                    }
                }
                Text {
                    objectName: "promt"
                    visible: root.input.promtVisible
                    x: 8
                    width: parent.width - 16
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                    text: (Str.revision, Str.getBase("chat_prompt"))
                    textFormat: Text.PlainText
                    color: "#9AA0A8"
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                }
            }

            Row {
                id: buttons
                spacing: 4
                anchors.bottom: frame.bottom
                ButLabel {
                    id: smileBut
                    objectName: "smileBut"
                    visible: root.roomForExtras >= width + buttons.spacing
                    width: 32
                    height: 32
                    text: "\ue805"
                    font.family: "Fontello"
                    font.pixelSize: 22
                    color: currentState === "over" ? "#000000" : "#666666"
                    onClicked: root.input.smileClicked(field.selectionStart, field.selectionEnd)
                }
                CamLinkBut {
                    visible: RoomNavigator.currentRoomId !== ""
                             && root.roomForExtras >= smileBut.width + width + 2 * buttons.spacing
                    onClicked: {
                        const caret = root.input.insertCamLink(field.cursorPosition)
                        field.forceActiveFocus()
                        field.cursorPosition = Math.min(caret, field.length)
                    }
                }
                ZTRectbut {
                    id: sendBut
                    objectName: "sendBut"
                    visible: root.inputState === "nouser" || root.inputState === "normal"
                    type: "primary"
                    height: 32
                    label: (Str.revision, Str.getBase("chat_send"))
                    price: root.input.sendPrice
                    onClicked: root.input.sendButtonClicked()
                }
                ZTRectbut {
                    id: sendButPriv
                    objectName: "sendButPriv"
                    visible: root.inputState === "whisper"
                    type: "info"
                    height: 32
                    label: (Str.revision, Str.getBase("chat_send"))
                    price: root.input.privPrice
                    onClicked: root.input.privateButtonClicked()
                }
                ZTRectbut {
                    id: shoutBut
                    objectName: "shoutBut"
                    visible: root.inputState === "shout" || (root.inputState === "nouser" && root.shoutFits)
                    type: "warning"
                    height: 32
                    label: (Str.revision, Str.getBase("chat_shout"))
                    onClicked: root.input.shoutButtonClicked()
                }
            }
        }
    }
}
