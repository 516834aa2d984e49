pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils

// The filter field above a list of user rows. `owner` is the C++ list (its `list` and
// `filterText`); `pick` makes a click anywhere on a row select that row.
Item {
    id: root
    required property var owner
    property bool pick: false
    signal rowPicked(int row)

    Rectangle {
        id: field
        width: parent.width
        height: 34
        radius: 4
        color: "#ffffff"
        border.width: 1
        border.color: input.activeFocus ? UiStyle.link : UiStyle.rule
        TextInput {
            id: input
            objectName: "filterInput"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            selectByMouse: true
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: UiStyle.text
            onTextChanged: root.owner.filterText = text
        }
        Text {
            anchors.fill: input
            verticalAlignment: Text.AlignVCenter
            visible: input.text === "" && !input.activeFocus
            text: (Str.revision, Str.getBase("find_user"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font: input.font
        }
    }

    ListView {
        id: view
        objectName: "userList"
        anchors.top: field.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: root.owner.list
        delegate: ZTFriendItem {
            id: row
            required property int index
            required property QtObject object
            width: view.width
            itemData: object
            clickableRow: root.pick
            TapHandler {
                enabled: root.pick
                onTapped: root.rowPicked(row.index)
            }
        }
    }
}
