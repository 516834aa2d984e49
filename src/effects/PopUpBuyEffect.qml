import QtQuick
import ZT.Utils
import ZT.Ui
import ZT.Ui.Buts
import ZT.Layout.Popup

// One enchantment for one target: its clip, the target, what it does, and the price button.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var effect: popup ? popup.effect : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        PictureItem {
            objectName: "buyEffectPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 110
            height: 110
            source: root.effect ? root.effect.icon : ""
        }
        Text {
            objectName: "buyEffectTarget"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.popup && root.popup.user ? (Str.revision, Str.getBase("effects_cast_on_p", [root.popup.user.nick])) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.bold: true
        }
        Text {
            objectName: "buyEffectDescr"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.effect ? root.effect.descr : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "buyEffectTime"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.effect ? (Str.revision, Str.getBase("effects_lasts_p", [root.effect.time])) : ""
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        ZTRectbut {
            objectName: "buy"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            type: "primary"
            price: root.popup ? String(root.popup.price) : ""
            onClicked: root.popup.buy()
        }
    }
}
