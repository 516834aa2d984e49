import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The owner's recorded broadcast: its preview and date, and play, download, delete.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 12
        Row {
            spacing: 10
            ZTUserNick {
                objectName: "replayNick"
                user: root.model ? root.model.user : null
                fontSize: 14
            }
            Text {
                objectName: "replayDate"
                anchors.verticalCenter: parent.verticalCenter
                text: root.model ? root.model.dateText : ""
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
            }
        }
        Rectangle {
            width: parent.width
            height: Math.round(width * 9 / 16)
            color: "#1D1F24"
            clip: true
            ImageSimple {
                objectName: "replayPicture"
                anchors.fill: parent
                url: root.model ? root.model.previewUrl : ""
            }
            IconFontello {
                anchors.centerIn: parent
                text: "\ue83c"
                color: "#FFFFFF"
                opacity: 0.85
                font.pixelSize: 40
            }
        }
        Row {
            spacing: 10
            ZTRectbut {
                objectName: "playButton"
                type: "success"
                label: (Str.revision, Str.getBase("replay_play"))
                onClicked: root.model.playClick()
            }
            ZTRectbut {
                objectName: "downloadButton"
                label: (Str.revision, Str.getBase("replay_download"))
                onClicked: root.model.downloadClick()
            }
            ZTRectbut {
                objectName: "deleteButton"
                type: "danger"
                label: (Str.revision, Str.getBase("replay_delete"))
                onClicked: root.model.deleteClick()
            }
        }
    }
}
