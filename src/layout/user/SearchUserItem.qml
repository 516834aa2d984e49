import QtQuick
import ZT.Ui

// A found user: the picture and the nick (each opens the user's card), the sex and age, and
// the flag of the user's language.
Item {
    id: root
    required property var user
    property string details
    width: ListView.view ? ListView.view.width : 480
    height: 70

    Avatar {
        id: avatar
        objectName: "searchAvatar"
        x: 8
        width: 54
        height: 54
        anchors.verticalCenter: parent.verticalCenter
        user: root.user
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: flag.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        ZTUserNick {
            objectName: "searchNick"
            width: Math.min(implicitWidth, parent.width)
            fontSize: 15
            user: root.user
        }
        Text {
            objectName: "searchDetails"
            width: parent.width
            text: root.details
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
    }
    Image {
        id: flag
        objectName: "searchFlag"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 14
        source: root.user ? UiKit.langFlagUrl(root.user.lang === "" ? "ru" : root.user.lang) : ""
    }
    Delimetr { anchors.bottom: parent.bottom; width: root.width }
}
