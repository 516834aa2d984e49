import QtQuick
import QtQuick.Layouts
import ZT.Ui

// A grey paper column: paddings 24 all round, its whole area in #E7E7E7.
Rectangle {
    id: root
    default property alias content: col.data
    color: UiStyle.paperGray
    implicitWidth: col.implicitWidth + 48
    implicitHeight: col.implicitHeight + 48
    ColumnLayout {
        id: col
        anchors.fill: parent
        anchors.margins: 24
        spacing: 8
    }
}
