import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The desktop studio's start: a title, the studio's page, the start.
ZTPopup {
    id: root
    implicitWidth: 440
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        KindIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "studio"
            color: "#3c8dbc"
            width: 56
            height: 56
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("studio_start_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        TitleField {
            id: input
            objectName: "titleField"
            width: parent.width
            hint: (Str.revision, Str.getBase("broadcast_title_hint"))
            text: root.popup ? root.popup.broadcastTitle : ""
            onAccepted: startButton.clicked()
        }
        Link {
            objectName: "studioPage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("studio_page"))
            onClicked: root.popup.studioPageClick()
        }
        ZTRectbut {
            id: startButton
            objectName: "startButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("start_broadcast"))
            onClicked: input.text = root.popup.startClick(input.text)
        }
    }
}
