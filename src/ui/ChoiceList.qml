pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui

// The rows of a list of choices: 40 px rows showing each item's label, raised and tinted
// under the pointer; a click on a row reports its index. Opens with currentIndex in view.
ListView {
    id: list
    signal chosen(int index)
    property int currentIndex: 0
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    delegate: Item {
        id: row
        required property var modelData
        required property int index
        width: ListView.view.width
        height: 40
        z: area.containsMouse ? 10000 : 0
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -1
            color: area.containsMouse ? "#EEEEEE" : (row.index === list.currentIndex ? "#F3F6FA" : "#FFFFFF")
            border.color: area.containsMouse ? "#DDDDDD" : "#EDEEF0"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: parent.width - 28
            text: row.modelData && row.modelData.label !== undefined ? String(row.modelData.label) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: list.chosen(row.index)
        }
    }
    // Deferred to the next frame, once the rows exist.
    Component.onCompleted: Qt.callLater(() => list.positionViewAtIndex(list.currentIndex, ListView.Center)) // qmllint disable type
}
