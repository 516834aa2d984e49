import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The own camera broadcast's start: its title and whether it may be recorded.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("start_live_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        TitleField {
            id: field
            objectName: "titleField"
            width: parent.width
            hint: (Str.revision, Str.getBase("broadcast_title_hint"))
            text: root.popup ? root.popup.proposedTitle : ""
            onAccepted: startButton.clicked()
        }
        Row {
            objectName: "recordAllow"
            spacing: 8
            Rectangle {
                width: 20
                height: 20
                radius: 3
                border.width: 1
                border.color: "#9a9ea8"
                color: root.popup && root.popup.isRecordAllow ? "#428bca" : "#ffffff"
                IconFontello {
                    anchors.centerIn: parent
                    visible: root.popup && root.popup.isRecordAllow
                    text: "\ue812"
                    color: "#ffffff"
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.popup.isRecordAllow = !root.popup.isRecordAllow
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("allow_recording"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: "#44474f"
            }
        }
        ZTRectbut {
            id: startButton
            objectName: "startButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("start_broadcast"))
            onClicked: field.text = root.popup.startClick(field.text)
        }
    }
}
