import QtQuick
import ZT.BroadcastKinds
import ZT.Ui

// A radio station's box (DisplayBoxRadio): the station's picture, the band equaliser of its
// own sound at the bottom, the owner's nick and the state's buttons.
Item {
    id: root
    objectName: "displayBoxRadio"
    property var box
    clip: true
    Component.onCompleted: if (box) box.onStage = true
    Component.onDestruction: if (box) box.onStage = false

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#2a2f3a" }
            GradientStop { position: 1; color: "#14161b" }
        }
    }
    MouseArea { anchors.fill: parent; onClicked: root.box.clicked() }
    ImageSimple {
        objectName: "picture"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(8, (root.height - (root.box ? root.box.holderBottom : 0) - height) / 2)
        width: Math.min(root.width * 0.5, 200)
        height: width * 0.62
        url: root.box ? root.box.pictureUrl : ""
    }
    BoxNotice {
        box: root.box
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: root.width - 24
    }
    Item {
        id: wrapper
        objectName: "wrapper"
        width: parent.width
        height: root.box ? root.box.maxBarHeight : 0
        y: root.height - (root.box ? root.box.holderBottom : 0)
        BandEqualizer {
            id: equalizer
            objectName: "equalizer"
            x: root.box ? root.box.equalizerX : 0
            width: (root.box ? root.box.bands : 0) * 8
            height: parent.height
            opacity: 0.7
            bands: root.box ? root.box.bands : 0
            maxSize: root.box ? root.box.maxBarHeight : 120
            minSize: 1
            bandWidth: 8
            gap: 1
            color: "#777777"
            sound: root.box ? root.box.sound : null
        }
    }
    BoxFooter { box: root.box; sound: root.box ? root.box.butSound : null }
}
