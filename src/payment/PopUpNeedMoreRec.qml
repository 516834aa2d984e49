import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// A message refused for want of reputation: a speech balloon, a sad cat, and the way to the
// own room's chat, where reputation is earned.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 12
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Rectangle {
                objectName: "balloonPicture"
                width: 90
                height: 56
                radius: 22
                color: "#FFFFFF"
                border.color: "#CED3DA"
                border.width: 2
                Text {
                    anchors.centerIn: parent
                    text: "..."
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                }
            }
            CatFace {
                objectName: "sadCat"
                width: 70
                height: 70
                mood: "sad"
            }
        }
        Text {
            objectName: "needMoreRec0"
            width: parent.width
            text: (Str.revision, Str.getBase("need_more_rec_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
        Text {
            objectName: "needMoreRec1"
            width: parent.width
            text: (Str.revision, Str.getBase("need_more_rec_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.bold: false
        }
        Text {
            objectName: "needMoreRec2"
            width: parent.width
            text: (Str.revision, Str.getBase("need_more_rec_hint"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.bold: false
        }
        ZTRectbut {
            objectName: "goChat"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            label: (Str.revision, Str.getBase("go_to_my_chat"))
            onClicked: root.popup.goChat()
        }
    }
}
