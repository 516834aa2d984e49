import QtQuick
import QtQuick.Dialogs
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The slide show's start: a title, random order, then the pictures from the disk.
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
            kind: "slideshow"
            color: "#5cb85c"
            width: 56
            height: 56
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("slideshow_start_title"))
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
            text: root.popup ? root.popup.proposedTitle : ""
            onAccepted: startButton.clicked()
        }
        Row {
            objectName: "checkBoxRandom"
            spacing: 8
            Rectangle {
                width: 20
                height: 20
                radius: 3
                border.width: 1
                border.color: "#9a9ea8"
                color: root.popup && root.popup.random ? "#428bca" : "#ffffff"
                IconFontello {
                    anchors.centerIn: parent
                    visible: root.popup && root.popup.random
                    text: "\ue812"
                    color: "#ffffff"
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.popup.random = !root.popup.random
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("slideshow_random"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: "#2b2d33"
            }
        }
        ZTRectbut {
            id: startButton
            objectName: "startButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("slideshow_pick"))
            onClicked: {
                if (root.popup.startClick(input.text))
                    dialog.open()
                else
                    input.text = root.popup.broadcastTitle
            }
        }
    }
    FileDialog {
        id: dialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFiles
        nameFilters: [(Str.revision, Str.getBase("slideshow_images")) + " (*.jpeg *.jpg *.gif *.png)"]
        onAccepted: root.popup.filesChosen(selectedFiles)
        onRejected: root.popup.hide()
    }
}
