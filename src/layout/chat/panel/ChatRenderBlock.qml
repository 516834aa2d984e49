import QtQuick
import ZT.Chat.Panel
import ZT.Ui

// The renderer of a line with an author: full width, hand cursor; while the pointer is over
// it ("over") a background and the settings icon stand behind the line. A click on the line
// goes to the view's click rules; a click on a link inside the line stops at the link.
Item {
    id: root
    required property var object
    property ChatRender render
    // The width the line was last laid out at: it follows only moves of more than 30 px.
    property int layoutWidth: 0
    readonly property bool over: hover.hovered
    objectName: "authorLine"
    state: over ? "over" : "normal"
    width: parent ? parent.width : 300
    height: line.implicitHeight + 13
    onWidthChanged: if (root.render) layoutWidth = root.render.layoutWidth(layoutWidth, width)
    Component.onCompleted: layoutWidth = width

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

    Rectangle {
        objectName: "overBackground"
        anchors.fill: parent
        visible: root.over
        color: "#F2F4F7"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: mouse => root.render.lineClicked(root.object, root, mouse.modifiers)
    }

    SmartTextItem {
        id: line
        objectName: "line"
        x: 4
        y: 6
        width: Math.max(0, root.layoutWidth - 20)
        block: root.object
    }

    IconFontello {
        id: settingsIcon
        objectName: "settingsIcon"
        visible: root.over
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.top: parent.top
        anchors.topMargin: 4
        text: "\ue810"
        font.pixelSize: 14
        color: "#666666"
        opacity: iconArea.containsMouse ? 0.7 : 0.5
        MouseArea {
            id: iconArea
            anchors.fill: parent
            anchors.margins: -4
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.render.settingsClicked(root.object, root)
        }
    }
}
