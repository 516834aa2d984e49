import QtQuick
import ZT.Ui
import ZT.Utils

// The head of the my-legion page: the emblem, the legion's name, its level and fame, and its
// text.
Rectangle {
    id: root
    property var legion: null
    property bool owner: false
    property bool showRole: true
    height: 118
    color: "#FFFFFF"

    Item {
        id: emblem
        objectName: "headEmblem"
        x: 16
        y: 14
        width: 90
        height: 90
    }
    Column {
        x: emblem.x + emblem.width + 16
        y: 16
        width: parent.width - x - 16
        spacing: 6
        Text {
            objectName: "legionTitle"
            width: parent.width
            elide: Text.ElideRight
            text: root.legion ? root.legion.title : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        Text {
            objectName: "legionRole"
            visible: root.showRole
            text: (Str.revision, Str.getBase(root.owner ? "legion_role_owner" : "legion_role_member"))
            textFormat: Text.PlainText
            color: root.owner ? "#5CB85C" : UiStyle.link
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Text {
            objectName: "legionLevel"
            visible: root.legion ? root.legion.loaded : false
            text: root.legion ? (Str.revision, Str.getBase("legion_level_fame_p", [root.legion.level, root.legion.fame])) : ""
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "legionText"
            width: parent.width
            maximumLineCount: 3
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            text: root.legion ? root.legion.text : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
}
