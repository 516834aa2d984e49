import QtQuick
import ZT.Ui
import ZT.Moderation

// One logged line: the whole width, a hand cursor, a highlight while the pointer is over
// it. The block is laid out again only when the width moves by more than 30 px. A click
// (beside its names, which open their users) opens the line's actions.
Item {
    id: root
    required property var modelData
    property int layoutWidth: 0
    readonly property bool over: hover.hovered
    objectName: "logRow"
    state: over ? "over" : "normal"
    width: parent ? parent.width : 300
    height: line.implicitHeight + 18
    onWidthChanged: if (Math.abs(root.width - root.layoutWidth) > 30) root.layoutWidth = root.width
    Component.onCompleted: root.layoutWidth = root.width

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    Rectangle {
        objectName: "overBackground"
        anchors.fill: parent
        visible: root.over
        color: "#F2F4F7"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: LogRowActions.open(root.modelData)
    }
    SmartTextItem {
        id: line
        objectName: "line"
        x: 8
        y: 4
        width: Math.max(0, root.layoutWidth - 26)
        block: root.modelData
    }
}
