import QtQuick
import ZT.Display
import ZT.Media
import ZT.Ui

// A tile of the grid (ZTCamera): the preview, the caption over its shadow, the flag, the kind
// badge and the rank badge; "over" glows while hovered. A click enters the broadcast's room.
Item {
    id: root
    objectName: "camTile"
    property var broadcast
    readonly property alias tile: tile
    state: hover.hovered ? "over" : "normal"
    states: [
        State { name: "normal" },
        State { name: "over" }
    ]

    ZTCamera { id: tile; broadcast: root.broadcast }

    Rectangle {
        objectName: "glow"
        anchors.fill: parent
        anchors.margins: -3
        radius: 4
        color: "transparent"
        border.width: 3
        border.color: "#5b9bd5"
        visible: root.state === "over"
    }

    Rectangle {
        anchors.fill: parent
        color: "#1d1f24"
        clip: true
        VideoFrameItem {
            objectName: "loader"
            anchors.fill: parent
            visible: tile.hasPreview
            source: tile.preview
            fillMode: VideoFrameItem.Cover
        }
        IconFontello {
            anchors.centerIn: parent
            visible: !tile.hasPreview
            text: "\ue803"
            color: "#4a4d55"
            font.pixelSize: Math.max(12, parent.height / 3)
        }

        Rectangle {
            objectName: "shadowRect"
            visible: tile.shadowVisible
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.7) }
            }
        }
        Image {
            id: flag
            objectName: "countryFlag"
            x: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: visible ? 20 : 0
            height: 14
            visible: tile.flagUrl !== ""
            source: tile.flagUrl
            smooth: true
        }
        Text {
            objectName: "titleLabel"
            anchors.left: flag.right
            anchors.leftMargin: 5
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5
            text: tile.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#ffffff"
            // Readable without the shadow too (a preview that came after the broadcast).
            style: Text.Outline
            styleColor: "#b0000000"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            objectName: "typeLabel"
            visible: tile.hasBadge
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            width: badgeText.implicitWidth + 10
            height: 16
            radius: 2
            color: tile.badgeColor
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: tile.badgeText
                textFormat: Text.PlainText
                color: "#ffffff"
                font.family: UiStyle.fontFamily
                font.pixelSize: 10
                font.bold: true
            }
        }
        ZTPlusIndicatorView {
            objectName: "indicator"
            x: 6
            y: 6
            broadcast: root.broadcast
            value: tile.indicatorValue
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: tile.click() }
}
