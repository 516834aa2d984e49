import QtQuick
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 48)

    Column {
        id: column
        width: parent.width
        spacing: 14
        CatFace {
            objectName: "sadCat"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 84
            mood: "sad"
            visible: root.popup ? root.popup.isCatSad : false
        }
        Text {
            objectName: "boldText"
            width: parent.width
            visible: text !== ""
            text: root.popup ? root.popup.BoldText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 17
            color: "#2b2d33"
        }
        Text {
            objectName: "mainText"
            width: parent.width
            text: root.popup ? root.popup.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.pixelSize: 15
            lineHeight: 1.15
            color: "#44474f"
        }
        ZTRectbut {
            objectName: "okButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 120)
            label: root.popup && root.popup.okBtnText !== "" ? root.popup.okBtnText : (Str.revision, Str.getBase("popup_ok"))
            price: root.popup ? root.popup.priceText : ""
            type: "primary"
            onClicked: root.popup.okClick()
        }
    }
}
