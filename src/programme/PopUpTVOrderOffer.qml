import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Programme

// The seller's offer: who orders what, the buyer's note, the time left, and the answers.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var service: popup ? popup.tvservice : null

    Column {
        id: column
        width: parent.width
        spacing: 12

        Row {
            spacing: 10
            Avatar {
                objectName: "buyerAvatar"
                width: 48
                height: 48
                user: root.popup ? root.popup.buyer : null
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                ZTUserNick { user: root.popup ? root.popup.buyer : null; fontSize: 14 }
                Text {
                    text: (Str.revision, Str.getBase("tvorder_offer_text"))
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 46
            radius: 4
            color: "#F5F7FA"
            border.color: UiStyle.rule
            Text {
                objectName: "serviceTitle"
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: priceRow.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: root.service ? root.service.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 15
                font.weight: Font.Medium
            }
            Row {
                id: priceRow
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 15 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.service ? String(root.service.price) : ""
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
            }
        }
        Text {
            objectName: "noteText"
            width: parent.width
            text: root.popup && root.popup.tvOrderNote !== "" ? "“" + root.popup.tvOrderNote + "”"
                                                               : (Str.revision, Str.getBase("tvorder_no_note"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            color: root.popup && root.popup.tvOrderNote !== "" ? UiStyle.text : UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.italic: true
        }
        OrderCountdown {
            objectName: "countdown"
            width: parent.width
            timeDelay: root.popup ? root.popup.timeDelay : 0
            secondsLeft: root.popup ? root.popup.secondsLeft : 30
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            ZTRectbut {
                objectName: "acceptButton"
                width: Math.max(implicitWidth, 140)
                type: "success"
                label: (Str.revision, Str.getBase("tvorder_accept"))
                onClicked: root.popup.accept()
            }
            ZTRectbut {
                objectName: "rejectButton"
                width: Math.max(implicitWidth, 140)
                type: "default"
                label: (Str.revision, Str.getBase("tvorder_reject"))
                onClicked: root.popup.reject()
            }
        }
        Link {
            objectName: "ignoreLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("tvorder_reject_ignore"))
            color: UiStyle.textMuted
            onClicked: root.popup.rejectAndIgnore()
        }
    }
}
