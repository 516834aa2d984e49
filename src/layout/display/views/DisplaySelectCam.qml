pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import ZT.App
import ZT.Display
import ZT.Ui

// The grid of live broadcasts (the main layout's slot "general"): a spinner while loading,
// then the tiles in the order of the grid's list, empty places kept as blanks.
Rectangle {
    id: root
    objectName: "displaySelectCam"
    property string kind: "general"
    property string caption
    readonly property var layout: ZT.ztlayout
    readonly property ZTDisplaySelectCam grid: layout.general
    color: "#e9ebee"
    state: grid.currentState

    Component.onCompleted: { grid.setActualSize(width, height); grid.addedToStage() }
    Component.onDestruction: grid.removedFromStage()
    onWidthChanged: grid.setActualSize(width, height)

    states: [
        State { name: "loading" },
        State { name: "normal" }
    ]

    Preloader {
        objectName: "gridPreloader"
        anchors.centerIn: parent
        visible: root.state === "loading"
        color: "#2B2D31"
    }

    GridView {
        id: tiles
        objectName: "camTiles"
        visible: root.state === "normal"
        // The tile size leaves 9 pixels of the width to the edges: 4 on the left, 5 beside the
        // last column (its cell's gap included).
        x: 4
        y: 4
        width: root.grid.columns * cellWidth
        height: parent.height - 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        cellWidth: root.grid.columnWidth + root.grid.horizontalGap
        cellHeight: root.grid.rowHeight + root.grid.horizontalGap
        model: root.grid.camsProvider
        delegate: Item {
            id: place
            required property CamSlot object
            required property int index
            objectName: "camPlace_" + index
            // Only places on screen have a tile, so only they load a preview.
            readonly property Broadcast shown: place.object.broadcast
            onShownChanged: root.grid.tileShown(place.object)
            Component.onCompleted: root.grid.tileShown(place.object)
            width: root.grid.columnWidth
            height: root.grid.rowHeight
            ZTCameraView {
                anchors.fill: parent
                // The choice again whenever the place's broadcast changes; a blank shows the
                // grid's background.
                visible: (place.object.broadcast, root.grid.getItemFactory(place.object)) === "camera"
                broadcast: place.object.broadcast
            }
        }
    }
}
