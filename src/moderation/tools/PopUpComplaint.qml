pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The complaint form: about whom, the subjects (nine for a user, five for a message), the
// note, the send button of its form and the fines link; a failed post is said here and the
// form may be sent again.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var form: popup

    Column {
        id: column
        width: parent.width
        spacing: 8
        Text {
            objectName: "complaintTitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase(root.form && root.form.isVideo ? "complaint_title_video" : "complaint_title"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
        }
        ZTUserNick {
            objectName: "complaintNick"
            user: root.form ? root.form.targetUser : null
            fontSize: 15
        }
        Repeater {
            model: root.form ? root.form.subjectLabels : []
            delegate: Row {
                id: choice
                required property string modelData
                required property int index
                readonly property bool chosen: root.form !== null && root.form.subject === choice.index
                objectName: "subject" + choice.index
                spacing: 8
                Rectangle {
                    width: 16
                    height: 16
                    radius: 8
                    anchors.verticalCenter: parent.verticalCenter
                    border.width: 1
                    border.color: "#8a8f99"
                    Rectangle {
                        anchors.centerIn: parent
                        width: 8
                        height: 8
                        radius: 4
                        visible: choice.chosen
                        color: "#428bca"
                    }
                }
                Text {
                    text: choice.modelData
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                }
                TapHandler { onTapped: root.form.subject = choice.index }
            }
        }
        Rectangle {
            width: parent.width
            height: 80
            radius: 4
            border.width: 1
            border.color: note.activeFocus ? "#428bca" : "#c9ccd3"
            TextEdit {
                id: note
                objectName: "noteArea"
                anchors.fill: parent
                anchors.margins: 8
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: root.form ? root.form.noteArea : ""
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: UiStyle.text
                onTextChanged: if (root.form && root.form.noteArea !== note.text) root.form.noteArea = note.text
            }
            Text {
                anchors.fill: note
                visible: note.text === "" && !note.activeFocus
                text: (Str.revision, Str.getBase("complaint_note_hint"))
                textFormat: Text.PlainText
                color: "#9a9ea8"
                font: note.font
            }
        }
        Text {
            objectName: "complaintError"
            width: parent.width
            visible: root.form ? root.form.errorText !== "" : false
            wrapMode: Text.Wrap
            text: root.form ? root.form.errorText : ""
            textFormat: Text.PlainText
            color: "#d9534f"
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Row {
            spacing: 12
            ZTRectbut {
                objectName: "sendBut"
                type: "primary"
                coinVisible: false
                enabled: root.form ? !root.form.sending : false
                label: (Str.revision, Str.getBase("complaint_send"))
                onClicked: root.form.messageForm ? root.form.sendMessage() : root.form.sendUser()
            }
            Link {
                objectName: "finesLink"
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("complaint_fines"))
                onClicked: root.form.openFines()
            }
        }
    }
}
