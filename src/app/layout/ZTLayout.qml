pragma ComponentBehavior: Bound

import QtQuick
import ZT.App
import ZT.Utils
import ZT.Layout

// The main screen: the room tab bar on top; below it the main area (the state's display or
// page, and the chat) and, where the state has it, a divider and the room's user list.
Item {
    id: root
    objectName: "ztLayout"
    readonly property var model: ZT.ztlayout
    readonly property bool landscape: model.landscape
    readonly property var area: model.mainArea

    onWidthChanged: model.resize(width, height)
    onHeightChanged: model.resize(width, height)
    Component.onCompleted: model.resize(width, height)

    function slotUrl(name) { return model.slotUrl(name) }
    function caption(name) {
        var keys = { "controlPanel": "layout_my_room", "legions": "layout_legion",
                     "timetable": "layout_timetable", "pageUserNews": "layout_news" }
        return keys[name] ? (Str.revision, Str.getBase(keys[name])) : ""
    }

    Rectangle { anchors.fill: parent; color: "#e9ebef" }

    // The room tab bar.
    Loader {
        id: bar
        objectName: "tabBar"
        width: parent.width
        height: 50
        source: root.slotUrl("bar")
        onLoaded: if (item.hasOwnProperty("kind")) item.kind = "bar"
    }

    // The main area and the user list.
    Item {
        id: rowArea
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        readonly property bool listShown: root.model.hasUserList && root.model.userListShown
        readonly property real listWidth: listShown ? (root.model.userListState === "normal" ? 200 : 64) : 0

        Item {
            id: mainArea
            objectName: "mainArea"
            width: parent.width - rowArea.listWidth - (rowArea.listShown ? 1 : 0)
            height: parent.height
            readonly property bool hasChat: root.area.length > 1
            // Display and chat share the room as 100 to 70 (the chat kept between its bounds).
            readonly property real chatWidth: !hasChat ? 0 : root.landscape ? Math.max(260, Math.min(440, width * 70 / 170)) : width
            readonly property real chatHeight: !hasChat ? 0 : root.landscape ? height : Math.max(240, height * 70 / 170)

            Loader {
                id: display
                objectName: "slot_" + (root.area.length ? root.area[0] : "")
                width: root.landscape ? mainArea.width - mainArea.chatWidth : mainArea.width
                height: root.landscape ? mainArea.height : mainArea.height - mainArea.chatHeight
                readonly property string slotName: root.area.length ? root.area[0] : ""
                source: slotName ? root.slotUrl(slotName) : ""
                onLoaded: if (item.hasOwnProperty("kind")) { item.kind = slotName; item.caption = root.caption(slotName) }
                onSlotNameChanged: if (item && item.hasOwnProperty("kind")) { item.kind = slotName; item.caption = root.caption(slotName) }
            }
            Loader {
                id: chat
                objectName: "slot_chat"
                active: mainArea.hasChat
                x: root.landscape ? display.width : 0
                y: root.landscape ? 0 : display.height
                width: mainArea.chatWidth
                height: mainArea.chatHeight
                source: root.slotUrl("chat")
                onLoaded: if (item.hasOwnProperty("kind")) item.kind = "chat"
                Rectangle {
                    width: root.landscape ? 1 : parent.width
                    height: root.landscape ? parent.height : 1
                    color: "#d7dae0"
                }
            }
        }
        Rectangle {
            id: divider
            objectName: "divider"
            visible: rowArea.listShown
            x: mainArea.width
            width: 1
            height: parent.height
            color: "#c9ccd3"
        }
        Loader {
            id: users
            objectName: "userList"
            visible: rowArea.listShown
            x: mainArea.width + 1
            width: rowArea.listWidth
            height: parent.height
            source: root.slotUrl("users")
            onLoaded: if (item.hasOwnProperty("kind")) {
                item.kind = "users"
                item.layoutState = Qt.binding(function() { return root.model.userListState })
            }
        }
    }
}
