import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Display.Views
import ZT.Layout.Popup

// Who stood behind the anonymous nick: the camera of the user's room, the anonymous record
// and the user it belongs to.
ZTPopup {
    id: root
    readonly property var info: popup
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (info ? info.paddingTop + info.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 10
        CameraPrevView {
            objectName: "anonimCamera"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 120
            user: root.info ? root.info.baseUser : null
        }
        Text {
            objectName: "anonimWasLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("anonim_was"))
            textFormat: Text.PlainText
            color: "#6a6d75"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        ZTUserNick {
            objectName: "anonimUserNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.info ? root.info.user : null
            fontSize: 15
        }
        Text {
            objectName: "anonimIsLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("anonim_is"))
            textFormat: Text.PlainText
            color: "#6a6d75"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        ZTUserNick {
            objectName: "anonimBaseNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.info ? root.info.baseUser : null
            fontSize: 17
        }
    }
}
