import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The buyer's confirmation: the performer, the service with its price, a one-line note and
// the order button.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var service: popup ? popup.tvservice : null

    Column {
        id: column
        width: parent.width
        spacing: 10

        Row {
            spacing: 10
            Avatar {
                objectName: "sellerAvatar"
                width: 44
                height: 44
                user: root.service ? root.service.seller : null
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                ZTUserNick { user: root.service ? root.service.seller : null; fontSize: 14 }
                Text {
                    text: (Str.revision, Str.getBase("tvservices_caption"))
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
            text: (Str.revision, Str.getBase("tvorder_note"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: 38
            radius: 4
            color: "#FFFFFF"
            border.color: noteInput.activeFocus ? "#7FA7D6" : "#CED3DA"
            TextInput {
                id: noteInput
                objectName: "noteInput"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                focus: true
                maximumLength: root.popup ? root.popup.noteMaxLength : 200
                text: root.popup ? root.popup.note : ""
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                onTextEdited: root.popup.note = text
                onAccepted: root.popup.order()
            }
            Text {
                anchors.fill: noteInput
                verticalAlignment: Text.AlignVCenter
                visible: noteInput.text === ""
                text: (Str.revision, Str.getBase("tvorder_note_hint"))
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#A4AAB3"
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
        }
        Item { width: 1; height: 4 }
        ZTRectbut {
            objectName: "orderButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("tvservice_order"))
            price: root.service ? String(root.service.price) : ""
            onClicked: root.popup.order()
        }
    }
}
