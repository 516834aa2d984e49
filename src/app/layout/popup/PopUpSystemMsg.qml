import QtQuick
import ZT.Utils
import ZT.Layout.Popup

ZTPopup {
    id: root
    implicitWidth: 280
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 32)

    Column {
        id: column
        width: parent.width
        spacing: 10
        CatFace {
            id: img
            objectName: "img"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 70
            mood: "sleepy"
        }
        Text {
            id: titleLbl
            objectName: "titleLbl"
            width: parent.width
            visible: text !== ""
            text: root.popup ? root.popup.TitleText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: 17
            color: "#2b2d33"
        }
        Text {
            id: mainTextLbl
            objectName: "mainTextLbl"
            width: parent.width
            text: root.popup ? root.popup.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.pixelSize: 14
            color: "#44474f"
        }
        Text {
            id: okLink
            objectName: "okLink"
            anchors.horizontalCenter: parent.horizontalCenter
            bottomPadding: 8
            text: root.popup && root.popup.okBtnText !== "" ? root.popup.okBtnText : (Str.revision, Str.getBase("popup_ok"))
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: 15
            font.underline: linkArea.containsMouse
            color: linkArea.containsMouse ? "#2a6496" : "#428bca"
            MouseArea {
                id: linkArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.popup.okClick()
            }
        }
    }
}
