import QtQuick
import ZT.Layout
import ZT.Layout.Popup

// A server tile: a picture, a title under it, a glow while hovered; a click connects to
// its instance.
Item {
    id: root
    property string title
    property string instId
    property color tint: "#428bca"
    property string fur: "#f0a34a"
    property bool showed: true
    onShowedChanged: visible = showed
    implicitWidth: 200
    implicitHeight: 220
    state: area.containsMouse ? "over" : "normal"

    Rectangle {
        id: glow
        anchors.centerIn: picture
        width: picture.width + 18
        height: picture.height + 18
        radius: 24
        color: "transparent"
        border.width: 8
        border.color: Qt.rgba(1, 0.82, 0.4, 0.55)
        opacity: 0
    }
    Rectangle {
        id: picture
        objectName: "tilePicture"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: 160
        height: 160
        radius: 18
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(root.tint, 1.25) }
            GradientStop { position: 1; color: Qt.darker(root.tint, 1.35) }
        }
        CatFace {
            anchors.centerIn: parent
            width: 100; height: 88
            fur: root.fur
        }
    }
    Text {
        anchors.top: picture.bottom
        anchors.topMargin: 14
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title
        textFormat: Text.PlainText
        font.family: "Roboto"
        font.weight: Font.Medium
        font.pixelSize: 18
        color: "#ffffff"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: SelectServer.tileClicked(root.instId)
    }
    states: [
        State { name: "over"; PropertyChanges { target: glow; opacity: 1 } }
    ]
}
