import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The bail of another user: his nick, the open cell and one price button.
ZTPopup {
    id: root
    implicitWidth: 280
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var bail: popup

    Column {
        id: column
        width: parent.width
        spacing: 10
        ZTUserNick {
            objectName: "unbanNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.bail ? root.bail.user : null
            fontSize: 15
        }
        Image {
            objectName: "unbanPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            source: "qrc:/zt/moderation/bail_key.png"
        }
        Text {
            objectName: "unbanText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("unban_other_text"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        ZTRectbut {
            objectName: "unbanBuy"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "success"
            label: (Str.revision, Str.getBase("unban_buy"))
            price: root.bail ? String(root.bail.price) : ""
            onClicked: root.bail.buy()
        }
    }
}
