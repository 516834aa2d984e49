import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// The send popup: the kind's picture, the recipient, a message and the send button with the
// price. The server decides the rest.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + 80
    readonly property var present: root.popup ? root.popup.present : null
    readonly property var user: root.popup ? root.popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Image {
            objectName: "image"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 110
            height: 110
            fillMode: Image.PreserveAspectFit
            source: root.present ? root.present.iconSource : ""
        }
        Text {
            objectName: "presentTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.present ? root.present.title : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                objectName: "toLabel"
                text: (Str.revision, Str.getBase("present_send_to"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "sendNick"; user: root.user }
        }
        Link {
            objectName: "repLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, root.present && root.present.bonusString !== "" ? root.present.bonusString
                                                                                   : Str.getBase("present_send_rep"))
            onClicked: root.popup.openReputation()
        }
        Rectangle {
            width: parent.width
            height: 90
            radius: 4
            border.width: 1
            border.color: UiStyle.rule
            Flickable {
                id: field
                anchors.fill: parent
                anchors.margins: 8
                contentHeight: input.implicitHeight
                clip: true
                TextEdit {
                    id: input
                    objectName: "textArea"
                    width: field.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                    text: root.popup ? root.popup.text : ""
                    onTextChanged: if (root.popup && root.popup.text !== text) root.popup.text = text
                    Component.onCompleted: forceActiveFocus()
                }
                Text {
                    visible: input.text === ""
                    text: (Str.revision, Str.getBase("present_send_message"))
                    textFormat: Text.PlainText
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                    color: UiStyle.textMuted
                }
            }
        }
        ZTRectbut {
            objectName: "sendBut"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            label: (Str.revision, Str.getBase("present_send"))
            price: root.present ? String(root.present.price) : ""
            onClicked: root.popup.send()
        }
    }
}
