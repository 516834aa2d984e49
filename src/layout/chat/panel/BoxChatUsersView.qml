pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import ZT.App
import ZT.Chat.Panel
import ZT.Ui
import ZT.Utils

// The room's user list (the main layout's slot "users"): in "normal" the title link over the
// wide rows, in "small" the narrow rows only. It scrolls up and down, never sideways.
Rectangle {
    id: root
    objectName: "boxChatUsers"
    property string kind: "users"
    property string layoutState
    readonly property var layout: ZT.ztlayout
    readonly property BoxChatUsers box: layout.users
    readonly property bool wide: box.currentState === "normal"
    color: "#F7F8FA"

    Item {
        id: titleBox
        width: parent.width
        height: root.wide ? 32 : 0
        Link {
            id: titleLabel
            objectName: "titleLabel"
            visible: root.wide
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 20
            elide: Text.ElideRight
            text: (Str.revision, root.box.title)
            font.weight: Font.Medium
            onClicked: root.box.titleClicked()
        }
    }

    ListView {
        id: list
        objectName: "userRows"
        anchors.top: titleBox.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        model: root.box.users
        ScrollBar.vertical: ScrollBar {}
        // The rows are made again with the renderer of the new state.
        delegate: root.wide ? wideRow : smallRow
    }
    Component {
        id: wideRow
        BoxChatUserItem { box: root.box }
    }
    Component {
        id: smallRow
        BoxChatUserItemSmall { box: root.box; x: (list.width - width) / 2 }
    }
}
