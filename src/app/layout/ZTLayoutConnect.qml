import QtQuick
import ZT.App
import ZT.Utils
import ZT.Preloader

// The connect screen: the preloader graphic over the whole application with the status
// title, drawn at the screen's density (the graphic is scaled down by the application's
// scale so it keeps its size in screen pixels).
Item {
    id: root
    objectName: "ztLayoutConnect"
    readonly property real scaleFactor: ZT.connectLayout.scaleFactor // qmllint disable type

    Kite7Preloader {
        id: graphic
        width: root.width * root.scaleFactor
        height: root.height * root.scaleFactor
        scale: 1 / root.scaleFactor
        transformOrigin: Item.TopLeft
        scaleFactor: root.scaleFactor
        text: (Str.revision, ZT.connectLayout.title) // qmllint disable type
    }
    // The title as text, for readers of the screen.
    Item {
        objectName: "connectTitle"
        property string text: (Str.revision, ZT.connectLayout.title) // qmllint disable type
        visible: false
    }
}
