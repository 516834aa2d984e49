import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Utils

// A user (picture, nick, stars) and a text under them.
ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var user: popup ? popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            user: root.user
        }
        ZTUserNick {
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.user
            fontSize: 15
        }
        RatingLed {
            anchors.horizontalCenter: parent.horizontalCenter
            rating: root.user ? root.user.stars : 0
        }
        Text {
            objectName: "description"
            width: parent.width
            text: root.popup ? root.popup.description : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: "#44474f"
        }
    }
}
