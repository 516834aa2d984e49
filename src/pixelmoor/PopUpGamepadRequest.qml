import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's view of a request for a gamepad: the asker, the seat, the time left; allow,
// refuse or ignore the asker for the rest of the run.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var asker: popup ? popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 12
        Avatar {
            objectName: "askerAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            user: root.asker
        }
        Text {
            objectName: "requestText"
            width: parent.width
            text: (Str.revision, Str.getBase("nesgame_request_p", [root.asker ? root.asker.nick : ""]))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        Text {
            objectName: "seatText"
            width: parent.width
            text: (Str.revision, Str.getBase("nesgame_request_seat", [root.popup && root.popup.isFirstPlayer ? 1 : 2,
                                                                       root.popup ? root.popup.secondsLeft : 30]))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            ZTRectbut {
                objectName: "allowButton"
                width: 110
                type: "primary"
                label: (Str.revision, Str.getBase("nesgame_allow"))
                onClicked: root.popup.allow()
            }
            ZTRectbut {
                objectName: "refuseButton"
                width: 110
                type: "default"
                label: (Str.revision, Str.getBase("nesgame_refuse"))
                onClicked: root.popup.refuse()
            }
            ZTRectbut {
                objectName: "ignoreButton"
                width: 110
                type: "default"
                label: (Str.revision, Str.getBase("nesgame_ignore"))
                onClicked: root.popup.ignore()
            }
        }
    }
}
