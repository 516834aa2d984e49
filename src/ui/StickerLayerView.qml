import QtQuick

// A layer of stickers over the video: `layer` lists them in `items` (rows with image, left,
// top, depth and over) and takes their presses; it follows the pointer itself once attached.
// Each sticker draws its own halo (OverlaySticker), so both scene graphs show the same.
Item {
    id: root
    property var layer
    visible: layer ? layer.visible : false

    property var attached: null

    onLayerChanged: attachTo(layer)
    Component.onCompleted: attachTo(layer)
    Component.onDestruction: attachTo(null)
    function attachTo(next) {
        if (attached === next)
            return
        if (attached)
            attached.detach()
        attached = next
        if (next)
            next.attach(root)
    }

    Item {
        id: stickers
        anchors.fill: parent
        Repeater {
            model: root.layer ? root.layer.items : null
            delegate: OverlaySticker {
                required property var object
                required property int index
                objectName: "sticker_" + index
                image: object.image
                over: object.over
                x: object.left
                y: object.top
                z: object.depth
                onPressed: (pos) => root.layer.press(object, pos.x, pos.y)
            }
        }
    }
}
