import QtQuick
import QtQuick.Layouts

// A paper row: paddings 16, 24, 16, 24; paints nothing.
Item {
    id: root
    default property alias content: row.data
    implicitWidth: row.implicitWidth + 48
    implicitHeight: row.implicitHeight + 32
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.leftMargin: 24
        anchors.bottomMargin: 16
        anchors.rightMargin: 24
        spacing: 8
    }
}
