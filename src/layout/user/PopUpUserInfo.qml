import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// More about another user: picture, nick, age and place, the id to copy, the lists of the
// user's subscriptions and fans, and the profile at the web platform.
ZTPopup {
    id: root
    readonly property var info: popup
    readonly property var user: info ? info.user : null
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (info ? info.paddingTop + info.paddingBottom : 44)

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            objectName: "infoAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            user: root.user
        }
        ZTUserNick {
            objectName: "infoNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.user
            fontSize: 17
        }
        Text {
            objectName: "infoAbout"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.info ? root.info.aboutText : ""
            textFormat: Text.PlainText
            color: "#6a6d75"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Link {
            objectName: "infoPlace"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.info ? root.info.placeText : ""
            onClicked: root.info.placeClick()
        }
        TextEdit {
            id: labelID
            objectName: "labelID"
            anchors.horizontalCenter: parent.horizontalCenter
            readOnly: true
            selectByMouse: true
            text: root.user ? root.user.id : ""
            textFormat: TextEdit.PlainText
            color: "#9a9da5"
            font.family: UiStyle.fontFamily
            font.pixelSize: 11
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.info.copyId() }
        }
        ZTRectbut {
            objectName: "infoIdols"
            width: parent.width
            label: (Str.revision, Str.getBase("subscriptions"))
            onClicked: root.info.showIdols()
        }
        ZTRectbut {
            objectName: "infoFans"
            width: parent.width
            label: (Str.revision, Str.getBase("fans")) + (root.user ? " (" + root.user.fans + ")" : "")
            onClicked: root.info.showFans()
        }
        ZTRectbut {
            objectName: "infoPlatform"
            width: parent.width
            label: (Str.revision, Str.getBase("info_platform_profile"))
            onClicked: root.info.platformProfile()
        }
    }
}
