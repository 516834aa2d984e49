import QtQuick
import ZT.Ui

// One row of the pet menu: its picture and title, 25 high, as wide as the menu; light grey
// with a dark red title while the pointer is on it. `showed` false hides it and gives its
// place up.
Item {
    id: root
    property url icon
    property string title
    property bool showed: true
    readonly property bool over: area.containsMouse
    signal clicked()

    visible: showed
    width: parent ? parent.width : 160
    height: 25

    Rectangle {
        anchors.fill: parent
        color: root.over ? "#E6E6E6" : "transparent"
    }
    Image {
        objectName: "icon"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: root.icon
    }
    Text {
        objectName: "title"
        x: 34
        width: root.width - x - 6
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: root.title
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        color: root.over ? "#8B0000" : UiStyle.text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
