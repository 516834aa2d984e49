pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Pet

// The pets over the video (PetsOverVideo): each pet's name and relation above its clip, on its
// pillow, where its record or a drag puts it. The layer follows the pointer itself once
// attached; a pet takes a press only where its current frame is drawn. Under the software
// scene graph one painter below the views draws every pet; the views keep the pointer and the
// labels.
Item {
    id: root
    property var petsLayer: null
    // The painter draws the pets (the software scene graph); the views only take the pointer.
    readonly property bool painted: painter.active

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

    PetsLayerPainter {
        id: painter
        anchors.fill: parent
        petsLayer: root.petsLayer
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
                drawn: !root.painted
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
                drawn: !root.painted
                // Left to the painter, the frame is needed only for the alpha test of a press,
                // taken while hovered: no binding follows every frame of every pet.
                image: root.painted && !petView.object.hovered ? petView.object.avatar.still
                                                                  : petView.object.avatar.image
                strip: root.painted ? null : petView.object.avatar.strip
                stripRect: root.painted ? Qt.rect(0, 0, 0, 0) : petView.object.avatar.opaqueRect
                stripOffset: root.painted ? Qt.point(0, 0) : petView.object.avatar.opaqueOffset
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
