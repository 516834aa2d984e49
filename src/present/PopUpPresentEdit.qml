import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// The present editor: the picture, the sender, when it was given and the message; place it
// on the own video, take it out, or sell it.
ZTPopup {
    id: root
    implicitWidth: 350
    implicitHeight: column.implicitHeight + 64
    readonly property var present: root.popup ? root.popup.present : null
    readonly property var slot: present ? present.slot : null

    Column {
        id: column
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
            text: root.slot ? root.slot.title : ""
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
        Link {
            objectName: "bonusLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("my_present_bonus", [root.slot ? root.slot.rep_bonus : 0]))
            onClicked: root.popup.openReputation()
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
                elide: Text.ElideRight
                text: root.present ? root.present.message : ""
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: UiStyle.text
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            ZTRectbut {
                objectName: "placeBut"
                visible: root.present ? !root.present.placed : false
                type: "primary"
                label: (Str.revision, Str.getBase("my_present_place"))
                onClicked: root.popup.place()
            }
            ZTRectbut {
                objectName: "takeOutBut"
                visible: root.present ? root.present.placed : false
                label: (Str.revision, Str.getBase("my_present_take_out"))
                onClicked: root.popup.takeOut()
            }
            ZTRectbut {
                objectName: "sellBut"
                label: (Str.revision, Str.getBase("my_present_sell"))
                price: root.slot ? String(Math.floor(root.slot.price / 2)) : ""
                onClicked: root.popup.sell()
            }
        }
    }
}
