import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// A present the own user gave: to whom, the kind, the message; give another or delete the letter.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 64
    readonly property var present: root.popup ? root.popup.present : null

    Column {
        id: column
        width: parent.width
        spacing: 8
        Text {
            objectName: "heading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("present_letter_sent"))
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
            source: root.present ? root.present.iconSource : ""
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                text: (Str.revision, Str.getBase("present_letter_to"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.textMuted
            }
            ZTUserNick { objectName: "toNick"; user: root.popup ? root.popup.user : null }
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
                text: root.popup ? root.popup.message : ""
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
                objectName: "sendMoreBut"
                type: "primary"
                label: (Str.revision, Str.getBase("present_letter_send_more"))
                onClicked: root.popup.sendMore()
            }
            ZTRectbut {
                objectName: "deleteBut"
                label: (Str.revision, Str.getBase("present_letter_delete"))
                onClicked: root.popup.deleteLetter()
            }
        }
    }
}
