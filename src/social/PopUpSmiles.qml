pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Social
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The smile and sticker picker: the pack tabs, then the chosen tab's panel.
ZTPopup {
    id: root
    implicitWidth: 452
    implicitHeight: bar.height + 300
    readonly property var picker: popup
    readonly property string current: picker ? picker.state : "stickers"
    property var visited: ({})
    onCurrentChanged: markVisited()
    Component.onCompleted: markVisited()
    function markVisited() {
        const v = Object.assign({}, visited)
        v[current] = true
        visited = v
    }
    // The tab's picture: a small copy of a tile of its pack.
    function tabPicture(tab) {
        switch (tab) {
        case "smiles": return "smile_smile"
        case "static_cats": return "s_cats01"
        case "stickers": return "hi"
        case "love_cats": return "s_love01"
        case "black_cats": return "s_black_king"
        case "hlwn_cats": return "s_hlwn_pack_01"
        default: return "horse"
        }
    }

    Row {
        id: bar
        objectName: "bar"
        // The popup's close cross stands right of the tabs.
        width: parent.width - 44
        height: 48
        Repeater {
            model: root.picker ? root.picker.tabs : []
            delegate: ChatTabGroup {
                id: tab
                required property string modelData
                objectName: "tab_" + modelData
                width: bar.width / 7
                tabState: root.current === modelData ? "selected" : "normal"
                onClicked: root.picker.selectTab(modelData)
                PictureItem {
                    readonly property real fit: Math.min(36 / Math.max(1, implicitWidth), 36 / Math.max(1, implicitHeight), 1)
                    anchors.centerIn: parent
                    source: root.tabPicture(tab.modelData)
                    width: implicitWidth * fit
                    height: implicitHeight * fit
                }
            }
        }
    }

    Item {
        id: panels
        anchors.top: bar.bottom
        width: parent.width
        height: parent.height - bar.height
        Repeater {
            model: root.picker ? root.picker.tabs : []
            delegate: Loader {
                id: panel
                required property string modelData
                readonly property bool wanted: root.visited[modelData] === true
                objectName: "panel_" + modelData
                anchors.fill: parent
                visible: root.current === modelData
                onWantedChanged: load()
                Component.onCompleted: load()
                // Made the first time its tab is chosen, then kept while the picker is open.
                function load() {
                    if (panel.wanted && !panel.item)
                        panel.setSource(Qt.resolvedUrl(panel.modelData === "smiles" ? "SmilesPanel.qml" : "StickersPanel.qml"),
                                        { "picker": root.picker, "tab": panel.modelData })
                }
            }
        }
    }
}
