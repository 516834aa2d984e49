import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Another user asks for the own friendship: the asker's picture and nick (each opens the
// asker's card over the request), the message, accept and ignore.
ZTPopup {
    id: root
    readonly property var request: popup
    implicitWidth: 340
    implicitHeight: Math.max(270, column.implicitHeight + (request ? request.paddingTop + request.paddingBottom : 76))

    Column {
        id: column
        width: parent.width
        spacing: 12
        Avatar {
            objectName: "askerAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            user: root.request ? root.request.user : null
        }
        ZTUserNick {
            objectName: "askerNick"
            anchors.horizontalCenter: parent.horizontalCenter
            fontSize: 16
            user: root.request ? root.request.user : null
        }
        Text {
            objectName: "requestMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.request ? root.request.message : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            ZTRectbut {
                objectName: "acceptBut"
                type: "success"
                label: (Str.revision, Str.getBase("friendship_accept"))
                onClicked: root.request.accept()
            }
            ZTRectbut {
                objectName: "ignoreBut"
                type: "default"
                label: (Str.revision, Str.getBase("friendship_ignore"))
                onClicked: root.request.ignore()
            }
        }
    }
}
