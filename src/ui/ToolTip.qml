import QtQuick
import ZT.Ui

// The one tooltip of a window; ToolTipManager makes it and drives it.
Item {
    id: root
    property QtObject hostWindow: null
    readonly property alias logic: logic
    x: logic.x
    y: logic.y
    z: 1000000
    width: box.width
    height: box.height
    visible: logic.visible
    enabled: false

    ToolTipLogic {
        id: logic
        window: root.hostWindow // qmllint disable type
        width: box.width
        height: box.height
        screen: Qt.rect(0, 0, root.parent ? root.parent.width : 0, root.parent ? root.parent.height : 0)
    }
    Component.onCompleted: logic.initialized = true

    Rectangle {
        id: box
        width: label.implicitWidth + 16
        height: label.implicitHeight + 10
        radius: 3
        color: "#F0303236"
        border.color: "#20000000"
        Text {
            id: label
            objectName: "text"
            anchors.centerIn: parent
            text: logic.text
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
    }
}
