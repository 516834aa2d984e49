import QtQuick
import QtQuick.Layouts
import ZT.Ui

// A full-width bar of buttons, 48 px tall, with a hairline along its top edge.
Item {
    id: root
    default property alias content: row.data
    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 32
    implicitHeight: 48
    height: 48
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
    }
    Rectangle {
        objectName: "hairline"
        y: 0
        width: root.width
        height: 1
        color: UiStyle.hairline
    }
}
