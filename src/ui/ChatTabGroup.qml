import QtQuick
import ZT.Ui

// A pack tab of the smile and sticker bar: content over a background whose look follows
// the owner's state (normal or selected) and the pointer.
Item {
    id: root
    default property alias content: contentGroup.data
    property alias tabState: logic.state
    readonly property alias logic: logic
    property color fillColor: "#4A90D9"
    signal clicked()
    implicitWidth: Math.max(55, contentGroup.childrenRect.width + 16)
    implicitHeight: 48
    width: implicitWidth
    height: implicitHeight

    ChatTabLogic { id: logic }
    // The validation pass puts the owner's state on the skin again.
    function invalidate() { logic.commit() }
    Component.onCompleted: logic.commit()

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: root.fillColor
        opacity: logic.fillOpacity
    }
    Item {
        id: contentGroup
        objectName: "contentGroup"
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: logic.handCursor ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: logic.pointerEnter()
        onExited: logic.pointerLeave()
        onClicked: root.clicked()
    }
}
