import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// A present the own user got: from whom, the kind, the message; reply with a present.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: column.implicitHeight + 64
    readonly property var present: root.popup ? root.popup.present : null
    readonly property var slot: present ? present.slot : null

    Column {
        id: column
        width: parent.width
        spacing: 8
        Text {
            objectName: "heading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("present_letter_received"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Image {
            objectName: "image"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            fillMode: Image.PreserveAspectFit
            source: root.slot ? root.slot.iconSource : ""
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                text: (Str.revision, Str.getBase("my_present_from"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "fromNick"; user: root.popup ? root.popup.fromUser : null }
        }
        Rectangle {
            width: parent.width
            height: 70
            radius: 4
            border.width: 1
            border.color: UiStyle.rule
            Text {
                objectName: "message"
                anchors.fill: parent
                anchors.margins: 8
                wrapMode: Text.Wrap
                text: root.present ? root.present.message : ""
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: UiStyle.text
            }
        }
        ZTRectbut {
            objectName: "replyBut"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            label: (Str.revision, Str.getBase("present_letter_reply"))
            onClicked: root.popup.reply()
        }
    }
}
