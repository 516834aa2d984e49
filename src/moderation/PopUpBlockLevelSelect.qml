pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// The own ignore level: six rows, the row of a level being the level.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: title.implicitHeight + 8 + list.height + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var levels: popup

    Text {
        id: title
        objectName: "blockLevelTitle"
        width: parent.width
        wrapMode: Text.Wrap
        text: (Str.revision, Str.getBase("block_level_title"))
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 16
        font.bold: true
    }
    ListView {
        id: list
        objectName: "blockLevelList"
        anchors.top: title.bottom
        anchors.topMargin: 8
        width: parent.width
        height: 4 * 40
        clip: true
        model: root.levels ? root.levels.levels : []
        // The own level's row in view, once the rows exist.
        function showSelected() {
            if (root.levels && count > 0)
                positionViewAtIndex(root.levels.selected, ListView.Contain)
        }
        onCountChanged: showSelected()
        Component.onCompleted: showSelected()
        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            readonly property bool selected: root.levels !== null && root.levels.selected === modelData
            objectName: "blockLevel" + index
            width: list.width
            height: 40
            z: rowArea.containsMouse ? 1 : 0
            state: selected ? "selected" : (rowArea.containsMouse ? "over" : "normal")
            color: state === "normal" ? "#FFFFFF" : "#EEEEEE"
            border.color: state === "normal" ? "transparent" : "#DDDDDD"
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24
                elide: Text.ElideRight
                text: (Str.revision, row.modelData === 0 ? Str.getBase("block_level_none")
                                                         : Str.getBase("block_level_row", [row.modelData]))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                font.bold: row.selected
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.levels.choose(row.modelData)
            }
        }
    }
}
