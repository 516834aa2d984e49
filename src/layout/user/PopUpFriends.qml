import QtQuick
import ZT.Ui
import ZT.Layout.Popup
import ZT.Layout.User

// The own friends: how many are online, then the box (loading, the filter above the list,
// or its empty text).
ZTPopup {
    id: root
    readonly property var friends: popup
    implicitWidth: 360
    implicitHeight: 400

    Text {
        id: online
        objectName: "friendsOnline"
        width: parent.width
        visible: root.friends && root.friends.boxFriends.state === "normal"
        text: root.friends ? root.friends.boxFriends.onlineText : ""
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
    }
    BoxUsers {
        anchors.top: online.bottom
        anchors.topMargin: 6
        anchors.bottom: parent.bottom
        width: parent.width
        box: root.friends ? root.friends.boxFriends : null
    }
}
