import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// None left to give: more come with coins.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            objectName: "noRecTitle"
            width: parent.width
            text: (Str.revision, Str.getBase("no_recommendations_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
        Text {
            objectName: "noRecText"
            width: parent.width
            text: (Str.revision, Str.getBase("no_recommendations_text"))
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
