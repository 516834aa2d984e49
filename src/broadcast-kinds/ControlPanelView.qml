pragma ComponentBehavior: Bound

import QtQuick
import ZT.BroadcastKinds
import ZT.Ui
import ZT.Utils

// The kind panel (PageMyControlPanel): eight kind tiles and three links. Inside the kind
// choice (a parent broadcast) a kind the user shows there already is dimmed; so is a kind
// whose popup this client does not have.
Item {
    id: root
    objectName: "controlPanelView"
    property var panel
    property color textColor: "#2b2d33"
    readonly property bool joining: panel && panel.parentBroadcast !== null
    implicitWidth: 560
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 18
        Text {
            objectName: "panelTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase(root.joining ? "kind_panel_join" : "kind_panel_title"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
            color: root.textColor
        }
        Grid {
            id: grid
            anchors.horizontalCenter: parent.horizontalCenter
            columns: root.width >= 530 ? 4 : 2
            spacing: 12
            Repeater {
                model: [
                    { control: "live", type: "live", key: "kind_live", color: "#d9534f", call: "onLiveClick" },
                    { control: "youtube", type: "youtube", key: "kind_youtube", color: "#e0413a", call: "onYoutubeClick" },
                    { control: "game", type: "nesgame", key: "kind_game", color: "#8e5cc4", call: "onGameClick" },
                    { control: "studio", type: "gdeck", key: "kind_studio", color: "#3c8dbc", call: "onStudioClick" },
                    { control: "radio", type: "radio", key: "kind_radio", color: "#f0a34a", call: "onRadioClick" },
                    { control: "slideshow", type: "slideshow", key: "kind_slideshow", color: "#5cb85c", call: "onSlideShowClick" },
                    { control: "tv", type: "tv", key: "kind_tv", color: "#428bca", call: "onTVClick" },
                    { control: "vk", type: "vk", key: "kind_vk", color: "#4a76a8", call: "onVKClick" }
                ]
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    objectName: "kind_" + modelData.control
                    readonly property bool enabledKind: root.panel !== null && root.panel.available.indexOf(modelData.control) >= 0
                                                        && root.panel.canStart(modelData.type)
                    width: 124
                    height: 112
                    radius: 8
                    color: tileArea.containsMouse && enabledKind ? Qt.lighter(modelData.color, 1.12) : modelData.color
                    opacity: enabledKind ? 1 : 0.35
                    Column {
                        anchors.centerIn: parent
                        spacing: 8
                        KindIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            kind: tile.modelData.control
                            width: 44
                            height: 44
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: tile.width - 12
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: (Str.revision, Str.getBase(tile.modelData.key))
                            textFormat: Text.PlainText
                            color: "#ffffff"
                            font.family: UiStyle.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }
                    }
                    MouseArea {
                        id: tileArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: tile.enabledKind
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.panel[tile.modelData.call]()
                    }
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            Repeater {
                model: [
                    { control: "ads", key: "link_ads", call: "onAdsClick" },
                    { control: "services", key: "link_my_services", call: "onServicesClick" },
                    { control: "timetable", key: "link_my_timetable", call: "onTimeTableClick" }
                ]
                delegate: Link {
                    required property var modelData
                    objectName: "link_" + modelData.control
                    text: (Str.revision, Str.getBase(modelData.key))
                    interactive: root.panel !== null && root.panel.available.indexOf(modelData.control) >= 0
                    color: interactive ? UiStyle.link : UiStyle.linkMuted
                    onClicked: root.panel[modelData.call]()
                }
            }
        }
    }
}
