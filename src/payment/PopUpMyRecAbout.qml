import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The own recommendations left, what they are for, and the way to the shop.
ZTPopup {
    id: root
    implicitWidth: 390
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            objectName: "recTitle"
            width: parent.width
            text: root.popup ? root.popup.recTitle : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
        Text {
            objectName: "recAbout"
            width: parent.width
            text: (Str.revision, Str.getBase("rec_about"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        ZTRectbut {
            objectName: "goShop"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "primary"
            label: (Str.revision, Str.getBase("get_more_recommendations"))
            onClicked: root.popup.goShop()
        }
    }
}
