pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import ZT.Ui
import ZT.Utils
import ZT.Layout.User

// The own links, one input per network and one for any page; saved when the page goes.
// The own profile gives its page's logic; alone, the view has one of its own.
Item {
    id: root
    property PageEditSocialLinksLogic logic: ownLogic
    property SocialLinks links: null
    onLinksChanged: if (root.links) root.logic.links = root.links
    implicitWidth: 420
    implicitHeight: column.implicitHeight

    PageEditSocialLinksLogic { id: ownLogic }

    readonly property var rows: [
        ["vk_link", "links_vk"], ["ok_link", "links_ok"], ["fb_link", "links_fb"], ["tw_link", "links_tw"],
        ["yt_link", "links_yt"], ["mm_link", "links_mm"], ["any_link", "links_any"]
    ]

    Column {
        id: column
        width: parent.width
        spacing: 8
        Repeater {
            model: root.rows
            delegate: Row {
                id: line
                required property var modelData
                spacing: 10
                Text {
                    width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    text: (Str.revision, Str.getBase(line.modelData[1]))
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                }
                TextField {
                    id: input
                    objectName: line.modelData[0]
                    width: column.width - 130
                    text: (root.logic.links, root.logic.text(line.modelData[0]))
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                    onTextEdited: root.logic.setText(line.modelData[0], input.text)
                }
            }
        }
    }
}
