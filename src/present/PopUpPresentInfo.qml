import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// Another user's placed present: its picture, title, sender, date and message.
ZTPopup {
    id: root
    implicitWidth: 350
    implicitHeight: column.implicitHeight + 64
    readonly property var present: root.popup ? root.popup.present : null
    readonly property var slot: present ? present.slot : null

    Column {
        id: column
        y: 24
        width: parent.width
        spacing: 8
        Image {
            objectName: "image"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            fillMode: Image.PreserveAspectFit
            source: root.slot ? root.slot.iconSource : ""
        }
        Text {
            objectName: "presentTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.slot ? root.slot.title : (Str.revision, Str.getBase("present_info_title"))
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
                text: (Str.revision, Str.getBase("my_present_from"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "fromNick"; user: root.present ? root.present.fromUser : null }
        }
        Text {
            objectName: "date"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text !== ""
            text: root.present && root.present.timeText !== ""
                  ? (Str.revision, Str.getBase("my_present_given")) + " " + root.present.timeText : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: UiStyle.textMuted
        }
        Text {
            objectName: "message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.present ? root.present.message : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: UiStyle.text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("present_info_owner_note"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: UiStyle.textMuted
        }
    }
}
