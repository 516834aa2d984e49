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
        Repeater {
            model: ["need_more_rec_title", "need_more_rec_text", "need_more_rec_hint"]
            Text {
                required property string modelData
                required property int index
                objectName: "needMoreRec" + index
                width: column.width
                text: (Str.revision, Str.getBase(modelData))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: index === 0 ? 17 : 14
                font.bold: index === 0
            }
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
