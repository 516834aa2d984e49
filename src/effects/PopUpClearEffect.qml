import QtQuick
import ZT.Utils
import ZT.Ui
import ZT.Ui.Buts
import ZT.Layout.Popup

// Lifting the enchantment on the own user: who cast it, the cat, the title and the price.
ZTPopup {
    id: root
    implicitWidth: 280
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    Component.onCompleted: if (popup) popup.contentReady()
    onPopupChanged: if (popup) popup.contentReady()

    Column {
        id: column
        width: parent.width
        spacing: 10
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: root.popup !== null && root.popup.caster !== null
            Avatar {
                objectName: "clearCasterAvatar"
                width: 40
                height: 40
                user: root.popup ? root.popup.caster : null
            }
            ZTUserNick {
                objectName: "clearCasterNick"
                anchors.verticalCenter: parent.verticalCenter
                user: root.popup ? root.popup.caster : null
                fontSize: 14
            }
        }
        Image {
            objectName: "clearCat"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            source: "qrc:/zt/effects/clear_cat.png"
        }
        Text {
            objectName: "clearTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.popup ? (Str.revision, root.popup.effectTitle) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
        ZTRectbut {
            objectName: "clearButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            type: "primary"
            label: (Str.revision, Str.getBase("remove_paternoster"))
            price: root.popup ? String(root.popup.price) : ""
            onClicked: root.popup.clear()
        }
    }
}
