pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The shout confirmation: the text, the addressee, the price the server names; Send once
// the price has come.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var shout: popup
    readonly property bool loading: !shout || shout.viewState === "loading"

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            text: (Str.revision, Str.getBase("shout_title"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: UiStyle.text
        }
        Rectangle {
            width: parent.width
            height: shoutText.implicitHeight + 16
            radius: 4
            color: "#FFF6E5"
            border.color: "#F0AD4E"
            Text {
                id: shoutText
                objectName: "message"
                x: 8
                y: 8
                width: parent.width - 16
                text: root.shout ? root.shout.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: UiStyle.text
            }
        }
        Row {
            visible: root.shout !== null && root.shout.toUser !== null
            spacing: 6
            Text {
                text: (Str.revision, Str.getBase("shout_to"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: "#7A808A"
            }
            ZTUserNick {
                user: root.shout ? root.shout.toUser : null
                fontSize: 13
            }
        }
        Text {
            objectName: "notice"
            visible: text !== ""
            width: parent.width
            text: root.shout ? root.shout.notice : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: "#C9302C"
        }
        Item {
            width: parent.width
            height: sendBut.height
            Preloader {
                objectName: "loading"
                visible: root.loading && root.shout && root.shout.notice === ""
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
            }
            ZTRectbut {
                id: sendBut
                objectName: "sendBut"
                anchors.right: parent.right
                enabled: !root.loading
                opacity: enabled ? 1 : 0.5
                type: "warning"
                label: (Str.revision, Str.getBase("shout_send"))
                price: root.loading ? "" : String(root.shout.price)
                onClicked: root.shout.send()
            }
        }
    }
}
