pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Layout.User

// The own profile's menu: one row per page, the shown page marked, the count beside the
// title where the entry has one.
Rectangle {
    id: root
    property var bar: null
    property string currentPage: ""
    signal selected(string name)
    color: "#2b2d33"

    ListView {
        id: list
        objectName: "barList"
        anchors.fill: parent
        interactive: false
        model: root.bar ? root.bar.items : null
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool current: row.modelData.name === root.currentPage
            objectName: "bar_" + row.modelData.name
            width: ListView.view ? ListView.view.width : 170
            height: 48
            state: hover.hovered ? "over" : "normal"
            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            Rectangle {
                anchors.fill: parent
                color: row.current ? "#3d4049" : "transparent"
            }
            Rectangle {
                objectName: "marker"
                width: 4
                height: parent.height
                visible: row.current
                color: "#f0b43c"
            }
            Text {
                objectName: "title"
                x: 16
                width: parent.width - 16 - (countText.visible ? countText.width + 12 : 8)
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.state === "over" || row.current ? "#ffffff" : "#c8cacf"
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            Text {
                id: countText
                objectName: "count"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: row.modelData.count > 0
                text: String(row.modelData.count)
                textFormat: Text.PlainText
                color: "#8d919b"
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
            }
            MouseArea { anchors.fill: parent; onClicked: root.selected(row.modelData.name) }
        }
    }
}
