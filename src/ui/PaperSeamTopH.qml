import QtQuick
import QtQuick.Layouts
import ZT.Ui

// A white paper row with a seam (hairline) on its last pixel row.
Item {
    id: root
    default property alias content: row.data
    implicitWidth: row.implicitWidth + 48
    implicitHeight: row.implicitHeight + 40
    Rectangle { width: root.width; height: root.height - 1; color: "#FFFFFF" }
    Rectangle { objectName: "hairline"; y: root.height - 1; width: root.width; height: 1; color: UiStyle.hairline }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 24
        anchors.leftMargin: 24
        anchors.bottomMargin: 16
        anchors.rightMargin: 24
        spacing: 8
    }
}
