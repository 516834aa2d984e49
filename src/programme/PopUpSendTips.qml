pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Tips: the performer (the picture opens the card) and one button per payment item, each
// opening the site's payment page; without a receiver on the site the buttons are off and
// the reason shows.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property bool canPay: popup ? popup.canPay : false

    Column {
        id: column
        width: parent.width
        spacing: 12

        Avatar {
            objectName: "performerAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            user: root.popup ? root.popup.user : null
        }
        ZTUserNick {
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.popup ? root.popup.user : null
            fontSize: 15
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("tips_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: root.popup ? (Str.revision, root.popup.buttons) : []
                ZTRectbut {
                    required property var modelData
                    required property int index
                    objectName: "tipButton_" + modelData.item
                    width: Math.max(implicitWidth, 100)
                    enabled: root.canPay
                    opacity: root.canPay ? 1 : 0.45
                    type: index === 2 ? "warning" : "primary"
                    label: modelData.label
                    onClicked: root.popup.pay(index)
                }
            }
        }
        Text {
            objectName: "blockedReason"
            width: parent.width
            visible: !root.canPay
            text: root.popup ? root.popup.blockedReason : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.accent
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
    }
}
