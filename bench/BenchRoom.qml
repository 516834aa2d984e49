import QtQuick
import ZT.Display.Views

// The room's boxes alone, as the room video area shows them.
Item {
    width: 1280
    height: 720
    DisplayBoxes {
        anchors.fill: parent
        boxes: roomBoxes
    }
}
