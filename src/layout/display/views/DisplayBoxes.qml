import QtQuick
import ZT.Display
import ZT.Ui

// The room's boxes (ZTDisplayBoxes): a background, the boxes where the layout put them (each
// drawn by its kind's view), the outlines, the effects and the interaction layer on top.
Item {
    id: root
    property var boxes
    clip: true
    onWidthChanged: if (boxes) boxes.setSize(width, height)
    onHeightChanged: if (boxes) boxes.setSize(width, height)
    onBoxesChanged: if (boxes) boxes.setSize(width, height)

    Rectangle { anchors.fill: parent; color: "#000000" }

    Repeater {
        model: root.boxes ? root.boxes.model : null
        delegate: Loader {
            required property DisplayBox object
            objectName: "box_" + index
            required property int index
            x: object.x
            y: object.y
            width: object.width
            height: object.height
            z: object.depth
            visible: object.placed
            Component.onCompleted: setSource(object.view, { box: object })
        }
    }

    // Outlines: the line at the right edge, then every box.
    Item {
        anchors.fill: parent
        z: 10
        Repeater {
            model: root.boxes ? root.boxes.borders : []
            Rectangle {
                required property rect modelData
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                color: modelData.width <= 1 ? "#000000" : "transparent"
                border.width: modelData.width <= 1 ? 0 : 1
                border.color: "#000000"
            }
        }
    }

    // Effects over the boxes.
    Item {
        anchors.fill: parent
        z: 11
        Repeater {
            model: root.boxes ? root.boxes.effectWrapper : null
            delegate: Item {
                id: fx
                required property DisplayEffect object
                Rectangle {
                    visible: fx.object.hasBackdrop
                    x: fx.object.maskRect.x
                    y: fx.object.maskRect.y
                    width: fx.object.maskRect.width
                    height: fx.object.maskRect.height
                    color: fx.object.backColor
                    opacity: fx.object.opacity
                }
                Item {
                    x: fx.object.maskRect.x
                    y: fx.object.maskRect.y
                    width: fx.object.maskRect.width
                    height: fx.object.maskRect.height
                    clip: true
                    Loader {
                        x: fx.object.clipRect.x - parent.x
                        y: fx.object.clipRect.y - parent.y
                        width: fx.object.clipRect.width
                        height: fx.object.clipRect.height
                        opacity: fx.object.opacity
                        source: fx.object.clip
                        onStatusChanged: if (status === Loader.Error) fx.object.clipOnStage = false
                    }
                }
                Component.onDestruction: object.clipOnStage = false
            }
        }
    }

    // Pets and stickers over the video.
    Item {
        id: interaction
        objectName: "interaction"
        anchors.fill: parent
        z: 12
        clip: true
        readonly property var displayLayer: root.boxes ? root.boxes.interaction : null
        visible: displayLayer && displayLayer.currentState === "web"
        StickerLayerView {
            objectName: "stickers"
            anchors.fill: parent
            stickerLayer: interaction.displayLayer ? interaction.displayLayer.stickers : null
        }
        // The pets' layer names its own view (the pets feature's).
        Loader {
            id: pets
            objectName: "pets"
            anchors.fill: parent
            readonly property var petsLayer: interaction.displayLayer ? interaction.displayLayer.pets : null
            onPetsLayerChanged: load()
            Component.onCompleted: load()
            function load() {
                if (petsLayer && petsLayer.view)
                    setSource(petsLayer.view, { petsLayer: petsLayer })
                else
                    source = ""
            }
        }
        HoverHandler {
            onPointChanged: if (interaction.displayLayer) interaction.displayLayer.pointerMoved(point.position.x, point.position.y, interaction.width, interaction.height)
            onHoveredChanged: if (!hovered && interaction.displayLayer) interaction.displayLayer.pointerMoved(-1, -1, interaction.width, interaction.height)
        }
    }
}
