pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Layout.User

// A user's links to outside networks: one badge per link the user has, in a row or a column.
Item {
    id: root
    property alias user: logic.user
    property alias isHorizontal: logic.isHorizontal
    readonly property alias logic: logic
    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight
    width: implicitWidth
    height: implicitHeight

    SocialButtonsLogic { id: logic }

    Grid {
        id: grid
        columns: logic.isHorizontal ? 7 : 1
        spacing: 6
        Repeater {
            // The field, its badge's letters and colour.
            model: [
                ["vk_link", "vk", "#4a76a8"], ["ok_link", "ok", "#ee8208"], ["fb_link", "f", "#3b5998"],
                ["tw_link", "t", "#1da1f2"], ["yt_link", "yt", "#e62117"], ["mm_link", "@", "#168de2"],
                ["any_link", "www", "#5b5e66"]
            ]
            delegate: Rectangle {
                id: badge
                required property var modelData
                readonly property string link: root.logic.links ? root.logic.links[modelData[0]] : ""
                objectName: "social_" + modelData[0]
                visible: link !== ""
                width: 28
                height: 28
                radius: 14
                color: area.containsMouse ? Qt.darker(modelData[2], 1.2) : modelData[2]
                Text {
                    anchors.centerIn: parent
                    text: badge.modelData[1]
                    textFormat: Text.PlainText
                    color: "#ffffff"
                    font.family: UiStyle.fontFamily
                    font.pixelSize: badge.modelData[1].length > 2 ? 9 : 12
                    font.bold: true
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.logic.open(badge.modelData[0])
                }
            }
        }
    }
}
