import QtQuick
import ZT.Ui.Buts

// A text label that behaves as a button: no depth change; "disable" fades it to half and
// takes no pointer.
Text {
    id: root
    property alias currentState: logic.currentState
    property alias declaredStates: logic.states
    property bool showed: true
    signal clicked()

    state: logic.currentState
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    font.family: "Roboto"
    opacity: logic.disabledLook ? 0.5 : 1
    onShowedChanged: { visible = showed; ButActions.updateAfterEvent(root) }

    BaseButLogic { id: logic; raisesDepth: false }
    MouseArea {
        objectName: "butArea"
        anchors.fill: parent
        hoverEnabled: true
        enabled: !logic.disabledLook
        cursorShape: Qt.PointingHandCursor
        onPressed: logic.press()
        onReleased: logic.release()
        onEntered: logic.enter()
        onExited: logic.leave()
        onClicked: { ButActions.playClick(); root.clicked() }
    }
}
