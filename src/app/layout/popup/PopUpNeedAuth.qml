import QtQuick
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 48)

    Column {
        id: column
        width: parent.width
        spacing: 12
        CatFace {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 90
            height: 78
            mood: "happy"
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("need_auth_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 17
            color: "#2b2d33"
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("need_auth_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.pixelSize: 14
            color: "#44474f"
        }
        ZTRectbut {
            objectName: "loginButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 160)
            type: "success"
            label: (Str.revision, Str.getBase("need_auth_button"))
            onClicked: root.popup.loginClick()
        }
    }
}
