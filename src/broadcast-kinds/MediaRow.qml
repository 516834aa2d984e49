import QtQuick
import ZT.BroadcastKinds
import ZT.Ui
import ZT.Utils

// One channel of a list: its picture, its title and genre; rolling over raises and lights it.
Item {
    id: root
    property var record
    signal chosen()
    height: 80
    z: state === "over" ? 1 : 0
    state: area.containsMouse ? "over" : "normal"
    states: [ State { name: "normal" }, State { name: "over" } ]

    Rectangle {
        anchors.fill: parent
        color: root.state === "over" ? "#eef4fb" : "#ffffff"
        border.width: root.state === "over" ? 1 : 0
        border.color: "#b9d3ee"
    }
    ImageSimple {
        id: picture
        objectName: "picture"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 96
        height: 60
        url: root.record ? root.record.previewURL : ""
    }
    Column {
        anchors.left: picture.right
        anchors.leftMargin: 14
        anchors.right: icon.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "title"
            width: parent.width
            elide: Text.ElideRight
            text: root.record ? root.record.title : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Text {
            objectName: "genre"
            width: parent.width
            elide: Text.ElideRight
            text: root.record ? root.record.genre : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#8a8f98"
        }
    }
    IconFontello {
        id: icon
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: root.state === "over"
        text: "\ue83c"
        color: "#428bca"
        font.pixelSize: 20
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#eceef1" }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.chosen()
    }
}
