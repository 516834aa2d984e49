import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The own bail: who I am, the cell, how long is left and the price of it.
ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var bail: popup
    Component.onCompleted: if (popup) popup.contentReady()
    onPopupChanged: if (popup) popup.contentReady()

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            objectName: "outBanAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            user: root.bail ? root.bail.me : null
        }
        ZTUserNick {
            objectName: "outBanNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.bail ? root.bail.me : null
            fontSize: 15
        }
        Image {
            objectName: "outBanPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            source: "qrc:/zt/moderation/ban_bars.png"
        }
        Text {
            objectName: "outBanTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("out_ban_title"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            objectName: "outBanTime"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.bail ? (Str.revision, Str.getBase("out_ban_time_left", [Math.ceil(root.bail.banTime / 60)])) : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        ZTRectbut {
            objectName: "outBanBuy"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "success"
            label: (Str.revision, Str.getBase("unban_buy"))
            price: root.bail ? String(root.bail.price) : ""
            onClicked: root.bail.buy()
        }
    }
}
