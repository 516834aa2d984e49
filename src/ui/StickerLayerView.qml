import QtQuick
import ZT.Ui

// A layer of stickers over the video: `stickerLayer` lists them in `items` (rows with image, left,
// top, depth and over) and takes their presses; it follows the pointer itself once attached.
// Each sticker draws its own halo (OverlaySticker), so both scene graphs show the same.
Item {
    id: root
    property var stickerLayer
    visible: stickerLayer ? stickerLayer.visible : false

    property var attached: null

    onStickerLayerChanged: attachTo(stickerLayer)
    Component.onCompleted: attachTo(stickerLayer)
    Component.onDestruction: attachTo(null)
    function attachTo(next) {
        if (attached === next)
            return
        if (attached && typeof attached.detach === "function")
            attached.detach()
        attached = next
        if (next)
            next.attach(root)
    }

    Item {
        id: stickers
        anchors.fill: parent
        Repeater {
            model: root.stickerLayer ? root.stickerLayer.items : null
            delegate: OverlaySticker {
                required property var object
                required property int index
                objectName: "sticker_" + index
                image: object.image
                over: object.over
                x: object.left
                y: object.top
                z: object.depth
                onPressed: (pos) => root.stickerLayer.press(object, pos.x, pos.y)
            }
        }
    }
}
