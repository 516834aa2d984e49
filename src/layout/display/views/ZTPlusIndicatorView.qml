import QtQuick
import ZT.Display

// The rank badge of a tile (ZTPlusIndicator): a plate with one to five stars, or the king's
// or the queen's crown. It takes no pointer events.
Item {
    id: root
    objectName: "plusIndicator"
    property var broadcast
    property real value
    readonly property string indicatorState: model.currentState
    implicitWidth: plate.width
    implicitHeight: 25
    enabled: false

    ZTPlusIndicator { id: model; broadcast: root.broadcast; value: root.value }

    Rectangle {
        id: plate
        objectName: "plate"
        visible: model.plate
        width: (crown.visible ? crown.width : stars.width) + 8
        height: 25
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    Item {
        id: stars
        objectName: "stars"
        x: 4
        y: 2
        visible: model.starsWidth > 0
        width: model.starsWidth
        height: 20
        clip: true
        Image { source: "qrc:/zt/icons/star_activ.png"; width: 100; height: 20 }
    }
    Image {
        id: crown
        objectName: "crown"
        x: 4
        y: 2
        visible: root.indicatorState === "king" || root.indicatorState === "queen"
        width: 30
        height: 21
        source: root.indicatorState === "queen" ? "qrc:/zt/icons/queen_30x21.png" : "qrc:/zt/icons/king_30x21.png"
    }
}
