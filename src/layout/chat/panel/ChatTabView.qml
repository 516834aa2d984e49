import QtQuick
import ZT.Chat.Panel
import ZT.Ui
import ZT.Ui.Buts

// One tab of the room tab bar: its caption and extra label (an icon), the broadcasting mark,
// the new-message marker and, on the scene tab, the close cross. The look is the tab's own:
// "selected" (white, grey caption), "over" (the hover fill) or "normal".
Item {
    id: root
    required property ZTChatTab tab
    property string caption
    property string icon
    // The general tab shows its icon only while selected or compact; the others in every other look.
    property bool iconWhenSelected: false
    property bool closeable: false
    property bool compact: false
    signal clicked()
    signal closeClicked()

    objectName: "tab_" + tab.name
    readonly property bool selected: tab.selected
    readonly property string look: tab.look
    visible: tab.showed
    Binding { target: root.tab; property: "label"; value: root.caption }
    width: visible ? content.implicitWidth + 24 : 0
    // The width with its caption and icon shown, whatever `compact` says: the bar decides
    // `compact` by it, so it must not depend on it.
    readonly property real fullWidth: visible ? captionText.implicitWidth + 24
                                                + (root.icon !== "" ? extraLabel.implicitWidth + content.spacing : 0)
                                                + (broadcastMark.visible ? broadcastMark.implicitWidth + content.spacing : 0)
                                                + (closeable ? cross.width + content.spacing : 0) : 0
    height: parent ? parent.height : 48
    z: selected ? 2 : look === "over" ? 1 : 0

    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        color: root.look === "selected" ? "#FFFFFF" : root.look === "over" ? UiStyle.tabOver : "transparent"
    }

    // The new-message marker: an arrow over the caption, as bright as the marker.
    Item {
        objectName: "marker"
        width: 12
        height: 7
        clip: true
        anchors.horizontalCenter: parent.horizontalCenter
        y: 3
        opacity: root.tab.ledOpacity
        visible: opacity > 0
        Rectangle {
            width: 9
            height: 9
            rotation: 45
            x: 1.5
            y: -5.5
            color: "#F5A623"
        }
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        IconFontello {
            id: extraLabel
            objectName: "extraLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon !== "" && (root.iconWhenSelected ? root.selected || root.compact : !root.selected)
            text: root.icon
            font.pixelSize: 15
            color: root.selected ? "#666666" : "#B5B9C2"
        }
        Text {
            id: broadcastMark
            objectName: "broadcastMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.tab.isBroadcast
            text: "\ue80e"
            textFormat: Text.PlainText
            font.family: UiStyle.iconFont
            font.pixelSize: 13
            color: "#E8473A"
        }
        Text {
            id: captionText
            objectName: "caption"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.compact || root.selected
            text: root.caption
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.weight: Font.Medium
            font.pixelSize: 13
            color: root.selected ? "#666666" : "#FFFFFF"
        }
        Item {
            visible: root.closeable
            width: cross.width
            height: cross.height
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: root.tab.setOver(true)
        onExited: root.tab.setOver(false)
        onClicked: root.clicked()
    }

    // Above the tab's own area, so its click goes no further.
    ButCross {
        id: cross
        objectName: "btnClose"
        visible: root.closeable
        size: 10
        x: content.x + content.width - width + 4
        anchors.verticalCenter: parent.verticalCenter
        color: root.selected ? "#000000" : "#FFFFFF"
        colorOver: root.selected ? "#000000" : "#FFFFFF"
        onClicked: root.closeClicked()
    }
}
