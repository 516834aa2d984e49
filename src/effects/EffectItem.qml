import QtQuick
import ZT.Utils
import ZT.Ui

// One enchantment kind as a tile: its clip on a coloured ground, then its name and price.
Column {
    id: root
    property var effect: null
    property var user: null
    signal chosen()
    objectName: "effectItem_" + (effect ? effect.id : "")
    width: 110
    spacing: 3
    state: area.containsMouse ? "over" : (enabled ? "normal" : "disable")
    states: [
        State { name: "normal" },
        State { name: "over"; PropertyChanges { ground.color: "#FFFFFF" } },
        State { name: "disable"; PropertyChanges { root.opacity: 0.5 } }
    ]

    Rectangle {
        id: ground
        anchors.horizontalCenter: parent.horizontalCenter
        width: 100
        height: 100
        radius: 8
        color: "#F3E1F0"
        border.color: "#B52F7B"
        PictureItem {
            objectName: "effectPicture"
            anchors.centerIn: parent
            width: 88
            height: 88
            source: root.effect ? root.effect.icon : ""
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.chosen()
        }
    }
    Text {
        objectName: "effectName"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.effect ? (Str.revision, root.effect.baseTitle) : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        font.bold: true
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 3
        IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 13 }
        Text {
            objectName: "effectPrice"
            text: root.effect ? String(root.effect.price) : ""
            textFormat: Text.PlainText
            color: "#B33F00"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
    }
}
