import QtQuick
import ZT.Ui

// The pets over the video (PetsOverVideo): each pet's name and relation above its clip, on its
// pillow, where its record or a drag puts it. The layer follows the pointer itself once
// attached; a pet takes a press only where its current frame is drawn.
Item {
    id: root
    property var petsLayer: null

    property var attached: null
    onPetsLayerChanged: attachTo(petsLayer)
    Component.onCompleted: attachTo(petsLayer)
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

    Repeater {
        model: root.petsLayer ? root.petsLayer.items : null
        delegate: Item {
            id: petView
            required property var object
            required property int index
            readonly property int labelsHeight: 40
            objectName: "pet_" + index
            x: object.left
            y: object.top
            z: object.depth
            visible: object.pet ? object.pet.isAppend : false
            width: Math.max(picture.width, 1)
            height: labelsHeight + picture.height

            OverlaySticker {
                objectName: "pillow"
                image: petView.object.pillow.image
                strip: petView.object.pillow.strip
                stripRect: petView.object.pillow.opaqueRect
                stripOffset: petView.object.pillow.opaqueOffset
                pictureScale: 1
                highlightColor: "transparent"
                x: (petView.width - width) / 2
                y: petView.labelsHeight + picture.height - height * 0.8
            }
            OverlaySticker {
                id: picture
                objectName: "picture"
                y: petView.labelsHeight
                image: petView.object.avatar.image
                strip: petView.object.avatar.strip
                stripRect: petView.object.avatar.opaqueRect
                stripOffset: petView.object.avatar.opaqueOffset
                pictureScale: 1
                over: petView.object.hovered
                highlightColor: "transparent"
                onPressed: (pos) => root.petsLayer.press(petView.object, pos.x, pos.y + petView.labelsHeight)
            }
            Text {
                objectName: "label"
                visible: petView.object.hovered
                anchors.horizontalCenter: parent.horizontalCenter
                y: 2
                text: petView.object.label
                textFormat: Text.PlainText
                color: "#FFFFFF"
                style: Text.Outline
                styleColor: "#000000"
                font.pixelSize: 14
                font.bold: true
            }
            Text {
                objectName: "relationLabel"
                visible: petView.object.hovered
                anchors.horizontalCenter: parent.horizontalCenter
                y: 20
                text: petView.object.relationLabel
                textFormat: Text.PlainText
                color: "#FFE0E8"
                style: Text.Outline
                styleColor: "#000000"
                font.pixelSize: 12
            }
        }
    }
}
