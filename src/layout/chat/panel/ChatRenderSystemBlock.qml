import QtQuick
import ZT.Chat.Panel
import ZT.Ui

// The renderer of a line without an author: full width, no pointer reactions of its own
// (links inside the line still answer).
Item {
    id: root
    required property var object
    property ChatRender render
    property int layoutWidth: 0
    objectName: "systemLine"
    width: parent ? parent.width : 300
    height: line.implicitHeight + 13
    onWidthChanged: layoutWidth = render ? render.layoutWidth(layoutWidth, width) : width
    Component.onCompleted: layoutWidth = width

    SmartTextItem {
        id: line
        objectName: "line"
        x: 4
        y: 6
        width: Math.max(0, root.layoutWidth - 20)
        block: root.object
    }
}
