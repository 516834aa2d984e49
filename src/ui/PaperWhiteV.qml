import QtQuick
import QtQuick.Layouts

// A paper column: paddings 16, 24, 16, 24; paints nothing.
Item {
    id: root
    default property alias content: col.data
    implicitWidth: col.implicitWidth + 48
    implicitHeight: col.implicitHeight + 32
    ColumnLayout {
        id: col
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.leftMargin: 24
        anchors.bottomMargin: 16
        anchors.rightMargin: 24
        spacing: 8
    }
}
