import QtQuick
import ZT.Ui.Buts

// The base of buttons and clickable tiles: moves among its states with the pointer and
// reports only the click. Subclasses set `declaredStates` and their own `states`.
Item {
    id: root
    property alias currentState: logic.currentState
    property alias declaredStates: logic.states
    readonly property int depth: logic.depth
    property bool hovered: area.containsMouse
    property bool playsClick: true
    // Write-only by intent: visibility and layout inclusion together, then a redraw.
    property bool showed: true
    signal clicked()

    state: logic.currentState
    z: logic.depth
    opacity: logic.disabledLook ? 0.5 : 1
    activeFocusOnTab: false
    implicitWidth: 36
    implicitHeight: 36

    onShowedChanged: { visible = showed; ButActions.updateAfterEvent(root) }

    BaseButLogic {
        id: logic
        onRedrawRequested: ButActions.updateAfterEvent(root)
    }

    MouseArea {
        id: area
        objectName: "butArea"
        anchors.fill: parent
        z: 1000000
        hoverEnabled: true
        enabled: !logic.disabledLook
        cursorShape: Qt.PointingHandCursor
        onPressed: logic.press()
        onReleased: logic.release()
        onEntered: logic.enter()
        onExited: logic.leave()
        onClicked: { if (root.playsClick) ButActions.playClick(); root.clicked() }
    }
}
