import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's popup for a seated player: remove from the seat, or the player's actions.
ZTPopup {
    id: root
    implicitWidth: 200
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var player: popup ? popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            objectName: "playerAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            user: root.player
        }
        Text {
            objectName: "playerNick"
            width: parent.width
            text: root.player ? root.player.nick : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        ZTRectbut {
            objectName: "removeButton"
            width: parent.width
            type: "primary"
            label: (Str.revision, Str.getBase("nesgame_remove_player"))
            onClicked: root.popup.removePlayer()
        }
        ZTRectbut {
            objectName: "profileButton"
            width: parent.width
            type: "default"
            label: (Str.revision, Str.getBase("nesgame_profile"))
            onClicked: root.popup.profile()
        }
    }
}
