import QtQuick
import ZT.Ui

// A dark tab of the top bar: no background until the pointer comes over it, then a dark
// fill that stays until the pointer leaves (a click does not clear it).
Item {
    id: root
    signal clicked()
    readonly property alias logic: logic
    property alias currentState: logic.currentState
    property alias fadesWhenDisabled: logic.fadesWhenDisabled
    default property alias content: holder.data
    property bool showed: true
    onShowedChanged: visible = showed
    implicitWidth: Math.max(48, holder.childrenRect.width + 28)
    implicitHeight: 48
    z: logic.depth
    opacity: logic.fadesWhenDisabled && logic.currentState === "disable" ? 0.5 : 1

    TabBlackLogic { id: logic }

    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        color: logic.filled ? UiStyle.tabOver : "transparent"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        enabled: !(logic.fadesWhenDisabled && logic.currentState === "disable")
        cursorShape: Qt.PointingHandCursor
        onEntered: logic.pointerEnter()
        onExited: logic.pointerLeave()
        onPressed: logic.press()
        onReleased: logic.release()
        onClicked: root.clicked()
    }
}
