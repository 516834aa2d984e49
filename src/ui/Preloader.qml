pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import ZT.Ui

// The spinner: eight segments in two groups that turn and fade in while on the stage.
Item {
    id: root
    property color color: "#000000"
    property bool showed: true
    onShowedChanged: visible = showed
    readonly property alias logic: logic
    width: 30
    height: 30
    opacity: 0.4

    SpinnerLogic { id: logic }
    // "onStage" reads as a handler where it is written as a binding; Binding sets the property.
    Binding { target: logic; property: "onStage"; value: root.Window.window !== null }

    Repeater {
        model: 2
        Item {
            required property int index
            objectName: index === 0 ? "icon" : "icon2"
            anchors.fill: parent
            rotation: logic.angle + index * 45
            opacity: logic.groupOpacity
            Repeater {
                model: 4
                Rectangle {
                    id: segment
                    required property int index
                    x: root.width / 2 - width / 2
                    y: 1
                    width: 4
                    height: 9
                    radius: 2
                    color: root.color
                    opacity: 1 - index * 0.12
                    transform: Rotation { origin.x: 2; origin.y: root.height / 2 - 1; angle: segment.index * 90 }
                }
            }
        }
    }
}
