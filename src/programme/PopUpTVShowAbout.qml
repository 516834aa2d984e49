import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// One show: the owner (the picture opens the owner's card), when it runs, how long, the
// stars, and the way into the owner's room.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var show: popup ? popup.tvShow : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Row {
            spacing: 12
            Avatar {
                objectName: "ownerAvatar"
                width: 64
                height: 64
                user: root.show ? root.show.owner : null
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.popup.ownerClick()
                }
            }
            Column {
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                ZTUserNick { user: root.show ? root.show.owner : null }
                IconFontello {
                    text: root.show ? root.show.stars : ""
                    color: "#F2A600"
                    font.pixelSize: 12
                }
            }
        }
        Text {
            objectName: "showTitle"
            width: parent.width
            text: root.show ? root.show.title : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        Text {
            objectName: "showWork"
            width: parent.width
            text: root.show ? root.show.workString : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            width: parent.width
            text: (Str.revision, root.show ? Str.getBase("tvshow_length_p", [root.show.durationString]) : "")
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Item { width: 1; height: 4 }
        ZTRectbut {
            objectName: "enterButton"
            type: "success"
            label: (Str.revision, Str.getBase("tvshow_enter_room"))
            onClicked: root.popup.enterClick()
        }
    }
}
