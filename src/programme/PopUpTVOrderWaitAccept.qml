import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Programme

// The buyer's wait: the performer, the ordered service, the time left and the cancel button.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var service: popup ? popup.tvservice : null

    Column {
        id: column
        width: parent.width
        spacing: 12

        Avatar {
            objectName: "sellerAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            user: root.service ? root.service.seller : null
        }
        Text {
            objectName: "waitText"
            width: parent.width
            text: (Str.revision, Str.getBase("tvorder_wait_p",
                                             [root.service && root.service.seller ? root.service.seller.nick : ""]))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                objectName: "serviceTitle"
                width: Math.min(implicitWidth, column.width - 80)
                anchors.verticalCenter: parent.verticalCenter
                text: root.service ? root.service.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 15
                font.weight: Font.Medium
            }
            IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.service ? String(root.service.price) : ""
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
        OrderCountdown {
            objectName: "countdown"
            width: parent.width
            timeDelay: root.popup ? root.popup.timeDelay : 0
            secondsLeft: root.popup ? root.popup.secondsLeft : 30
        }
        ZTRectbut {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 160)
            type: "default"
            label: (Str.revision, Str.getBase("tvorder_cancel"))
            onClicked: root.popup.cancel()
        }
    }
}
