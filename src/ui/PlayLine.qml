import QtQuick
import ZT.Ui

// The seek bar of the players: played and buffered lines and a draggable playhead.
Item {
    id: root
    signal startChange()
    signal preChangePercent(real share)
    signal changePercent(real share)
    property alias percent: logic.percent
    property alias bufferPercent: logic.bufferPercent
    readonly property alias isDragging: logic.isDragging
    readonly property alias logic: logic
    property color playedColor: UiStyle.accent
    implicitWidth: 300
    height: 20

    PlayLineLogic {
        id: logic
        width: root.width
        onStartChange: root.startChange()
        onPreChangePercent: share => root.preChangePercent(share)
        onChangePercent: share => root.changePercent(share)
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => logic.click(mouse.x)
    }
    Rectangle {
        id: bgline
        objectName: "bgline"
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 4
        radius: 2
        color: "#D5D8DD"
    }
    Rectangle {
        id: bufferline
        objectName: "bufferline"
        anchors.verticalCenter: parent.verticalCenter
        x: logic.bufferX
        width: Math.max(0, logic.bufferWidth)
        height: 4
        color: "#A8AEB7"
        visible: logic.bufferVisible
    }
    Rectangle {
        objectName: "playedline"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, logic.playheadX)
        height: 4
        radius: 2
        color: root.playedColor
    }
    Item {
        id: playhead
        objectName: "playhead"
        x: logic.playheadX - width / 2
        width: 20
        height: 20
        Rectangle {
            anchors.centerIn: parent
            width: logic.isDragging ? 14 : 12
            height: width
            radius: width / 2
            color: "#FFFFFF"
            border.color: root.playedColor
            border.width: 3
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            preventStealing: true
            onPressed: logic.pressPlayhead()
            onPositionChanged: mouse => logic.dragTo(mapToItem(root, mouse.x, mouse.y).x)
            onReleased: logic.release()
            onCanceled: logic.release()
        }
    }
}
