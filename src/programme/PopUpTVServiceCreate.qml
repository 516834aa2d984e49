import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The service editor: the name, the price (its button opens the price list) and save; an
// edited service can also be deleted.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 8

        Text {
            text: (Str.revision, Str.getBase("tvservice_name"))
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
            border.color: titleInput.activeFocus ? "#7FA7D6" : "#CED3DA"
            TextInput {
                id: titleInput
                objectName: "titleInput"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                focus: true
                maximumLength: root.popup ? root.popup.titleMaxLength : 100
                text: root.popup ? root.popup.titleText : ""
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                onTextEdited: root.popup.titleText = text
            }
            Text {
                anchors.fill: titleInput
                verticalAlignment: Text.AlignVCenter
                visible: titleInput.text === ""
                text: (Str.revision, Str.getBase("tvservice_name_hint"))
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#A4AAB3"
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
        }

        Item { width: 1; height: 6 }
        Text {
            text: (Str.revision, Str.getBase("tvservice_price"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        ZTRectbut {
            objectName: "priceButton"
            width: 140
            type: "default"
            label: root.popup ? String(root.popup.price) : ""
            onClicked: root.popup.priceClick()
            IconCoin {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 14
            }
        }

        Item { width: 1; height: 10 }
        Item {
            width: parent.width
            height: 36
            ZTRectbut {
                objectName: "deleteButton"
                anchors.left: parent.left
                visible: root.popup ? root.popup.editing : false
                type: "danger"
                label: (Str.revision, Str.getBase("tvservice_delete"))
                onClicked: root.popup.remove()
            }
            ZTRectbut {
                objectName: "saveButton"
                anchors.right: parent.right
                width: Math.max(implicitWidth, 120)
                type: "success"
                label: (Str.revision, Str.getBase("tvservice_save"))
                onClicked: root.popup.save()
            }
        }
    }
}
