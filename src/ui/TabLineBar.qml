pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui

// A row of tab labels with a line under the selected one that slides to a clicked tab.
//
//   TabLineBar {
//       barState: popup.bar          // a TabLineState: shared by name from C++, or its own
//       tabs: [{id: "presents", text: qsTr...}, {id: "flags", text: ...}]
//   }
//
// A click writes barState.selected; the pointer on a label writes barState.over. The line
// takes the selected label's place at once when the bar is made, and moves only on a change.
Item {
    id: root
    property TabLineState barState: null
    property var tabs: []
    property int leftOffset: 0
    readonly property string selected: barState ? barState.selected : ""
    implicitHeight: 49
    implicitWidth: row.x + row.width

    function labelOf(id) {
        for (let i = 0; i < repeater.count; ++i) {
            const item = repeater.itemAt(i)
            if (item && item.tabId === id)
                return item
        }
        return null
    }
    function placeLine(animated) {
        const label = labelOf(root.selected)
        if (!label)
            return
        lineAnimation.enabled = animated
        line.x = label.x + row.x
        line.width = label.width
        lineAnimation.enabled = true
    }
    onSelectedChanged: placeLine(true)
    Component.onCompleted: placeLine(false)

    Row {
        id: row
        objectName: "tabs"
        x: root.leftOffset
        height: parent.height - 3
        spacing: 24
        Repeater {
            id: repeater
            model: root.tabs
            delegate: Item {
                id: tab
                required property var modelData
                readonly property string tabId: modelData.id
                readonly property bool isSelected: root.selected === tabId
                objectName: "tab_" + tabId
                width: label.implicitWidth
                height: row.height
                onWidthChanged: if (isSelected) root.placeLine(false)
                Text {
                    id: label
                    objectName: "tabLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: tab.modelData.text
                    textFormat: Text.PlainText
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 15
                    font.bold: tab.isSelected
                    font.underline: !tab.isSelected && root.barState && root.barState.over === tab.tabId
                    color: tab.isSelected ? UiStyle.text : UiStyle.textMuted
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onEntered: if (root.barState) root.barState.over = tab.tabId
                    onExited: if (root.barState && root.barState.over === tab.tabId) root.barState.over = ""
                    onClicked: if (root.barState) root.barState.selected = tab.tabId
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: UiStyle.rule
    }
    Rectangle {
        id: line
        objectName: "selectionLine"
        anchors.bottom: parent.bottom
        height: 3
        color: UiStyle.accent
        Behavior on x { id: lineAnimation; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on width { enabled: lineAnimation.enabled; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
}
