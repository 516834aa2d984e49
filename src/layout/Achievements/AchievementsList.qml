pragma ComponentBehavior: Bound

import QtQuick
import ZT.Layout.Achievements

// A user's achievement cards: full cards in a column, or small icons in rows (`mini`).
// The state behind it builds the cards and scrolls to `rollTo`.
Item {
    id: root
    property var user: null
    property bool showDescriptions: false
    property bool showAllAchivs: false
    property bool mini: false
    property AchieveRendererData rollTo: null
    readonly property alias list: cards
    readonly property int count: root.mini ? grid.count : column.count
    implicitHeight: root.mini ? grid.contentHeight : column.contentHeight

    AchievementsListState {
        id: cards
        objectName: "achievementsState"
        user: root.user
        showDescriptions: root.showDescriptions
        showAllAchivs: root.showAllAchivs
        rollTo: root.rollTo
        layout: root.mini ? grid : column
    }

    ListView {
        id: column
        objectName: "achievementsColumn"
        anchors.fill: parent
        visible: !root.mini
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.mini ? null : cards.achievementsData
        delegate: AchievementRenderer {
            required property var modelData
            objectName: "achievement_" + modelData.look
            width: column.width
            card: modelData
            buttonMode: !root.showDescriptions
        }
    }

    GridView {
        id: grid
        objectName: "achievementsGrid"
        anchors.fill: parent
        visible: root.mini
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: 54
        cellHeight: 54
        model: root.mini ? cards.achievementsData : null
        delegate: AchievementMiniRenderer {
            required property var modelData
            objectName: "achievMini_" + modelData.look
            card: modelData
        }
    }
}
