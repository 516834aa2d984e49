import QtQuick
import ZT.BroadcastKinds
import ZT.Ui

// A broadcast's preview tile (TVChannelPreview): its picture and the badge of its kind, or
// the owner's avatar on a small tile when the owner broadcasts nothing.
Item {
    id: root
    property var tile
    readonly property bool off: tile && tile.state === "off"
    implicitWidth: tile ? tile.tileWidth : 200
    implicitHeight: tile ? tile.tileHeight : 150

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        visible: root.tile && root.tile.hasBackground
        color: "#1b1d22"
    }
    Preloader {
        anchors.centerIn: parent
        visible: !root.off && picture.url !== "" && !picture.hasImage
    }
    ImageSimple {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        visible: !root.off
        url: root.tile && !root.off ? root.tile.pictureURL : ""
    }
    Avatar {
        objectName: "avatar"
        anchors.fill: parent
        visible: root.off
        url: root.tile ? root.tile.avatarURL : ""
    }
    Rectangle {
        objectName: "typeLabel"
        visible: root.tile && root.tile.badgeShown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: badge.implicitWidth + 10
        height: badge.implicitHeight + 4
        radius: 2
        color: root.tile && root.tile.badgeColor !== "" ? root.tile.badgeColor : "transparent"
        Text {
            id: badge
            anchors.centerIn: parent
            text: root.tile ? root.tile.badgeText : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            font.weight: Font.Bold
            color: "#ffffff"
        }
    }
}
