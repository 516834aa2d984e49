import QtQuick
import ZT.Ui
import ZT.Pet.Shop

// A pet kind's or a pet's clip, played in place and scaled to fit the box.
Item {
    id: root
    property string source: ""
    property real fit: 1
    readonly property real clipWidth: picture.implicitWidth
    implicitWidth: 100
    implicitHeight: 100

    PetClip { id: clip; source: root.source }
    // Untyped: the frames are images, which QML takes as they come.
    readonly property var avatar: clip.avatar
    OverlaySticker {
        id: picture
        objectName: "clip"
        anchors.centerIn: parent
        image: root.avatar.image
        strip: root.avatar.strip
        stripRect: root.avatar.frameRect
        pictureScale: root.fit
        highlightColor: "transparent"
    }
}
