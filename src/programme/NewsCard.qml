pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils

// One card of the news feed, drawn by its kind: a broadcast with its picture, a user's
// description, a weekly show; an item of another kind is an empty card of no height.
Item {
    id: card
    property var item: null
    signal clicked()
    readonly property string kind: item ? item.card : ""
    readonly property bool hasPicture: kind === "BroadcastNewsReplayYTRenderer" || kind === "BroadcastNewsReplayLiveRenderer"
                                       || kind === "BroadcastNewsReplayVKRenderer" || kind === "BroadcastNewsRenderer"
    readonly property bool clickable: kind === "TVShowRenderer" || (kind === "DescriptionRenderer" && item !== null && item.fromUser !== null)
                                      || kind === "BroadcastNewsReplayYTRenderer" || kind === "BroadcastNewsReplayVKRenderer"
                                      || kind === "BroadcastNewsReplayLiveRenderer"
    width: 280
    implicitHeight: kind === "" ? 0 : hasPicture ? 262 : kind === "TVShowRenderer" ? 150 : 128
    visible: kind !== ""

    // The drop shadow: deeper while the pointer is over the card.
    Repeater {
        model: area.containsMouse ? 4 : 3
        Rectangle {
            required property int index
            x: -index
            y: -index + (area.containsMouse ? 2 : 1)
            width: card.width + 2 * index
            height: card.height + 2 * index
            radius: 4 + index
            color: "transparent"
            border.color: Qt.rgba(0, 0, 0, 0.07 - index * 0.015)
        }
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 4
        color: "#FFFFFF"
    }
    Row {
        id: author
        x: 12
        y: 12
        spacing: 8
        Avatar {
            width: 36
            height: 36
            user: card.item ? card.item.fromUser : null
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZTUserNick { user: card.item ? card.item.fromUser : null }
            Text {
                text: card.item ? card.item.dateString : ""
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 11
            }
        }
    }
    Rectangle {
        id: picture
        visible: card.hasPicture
        x: 12
        y: author.y + 44
        width: parent.width - 24
        height: 146
        color: "#1D1F24"
        clip: true
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            // Through the client's picture loader: decoded off the event thread, within its limits.
            source: card.item && card.hasPicture && card.item.previewUrl !== ""
                    ? "image://zt/photo/" + encodeURIComponent(card.item.previewUrl) : ""
            asynchronous: true
        }
        IconFontello {
            anchors.centerIn: parent
            visible: card.kind !== "BroadcastNewsRenderer"
            text: "\ue83c"
            color: "#FFFFFF"
            opacity: 0.85
            font.pixelSize: 34
        }
        Text {
            objectName: "youTubeTimer"
            visible: card.kind === "BroadcastNewsReplayYTRenderer" || card.kind === "BroadcastNewsReplayVKRenderer"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            text: card.item ? card.item.durationString : ""
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: UiStyle.fontFamily
            font.pixelSize: 11
        }
    }
    Column {
        anchors.top: card.hasPicture ? picture.bottom : author.bottom
        anchors.topMargin: 8
        x: 12
        width: parent.width - 24
        spacing: 3
        Text {
            objectName: "titleLabel"
            width: parent.width
            text: (Str.revision, card.item ? card.item.title || (card.kind === "DescriptionRenderer" ? Str.getBase("news_description_empty") : Str.getBase("news_untitled")) : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: card.kind === "DescriptionRenderer" ? 3 : 2
            elide: Text.ElideRight
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.weight: card.kind === "DescriptionRenderer" ? Font.Normal : Font.Medium
        }
        Text {
            objectName: "dataLabel"
            width: parent.width
            text: (Str.revision, card.item ? card.item.subtitle : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Text {
            visible: card.kind === "TVShowRenderer"
            width: parent.width
            text: card.item && card.item.tvshow ? card.item.tvshow.workString : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.link
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            font.underline: area.containsMouse
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: card.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (card.clickable) card.clicked()
    }
}
