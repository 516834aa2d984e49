import QtQuick
import ZT.App

// The main layout with the popup layer over it, as the root window stacks them.
Item {
    id: root
    width: 1000
    height: 700
    Loader {
        objectName: "layoutLoader"
        anchors.fill: parent
        source: "qrc:/ZT/Layout/ZTLayout.qml"
    }
    Loader {
        objectName: "popupLayer"
        anchors.fill: parent
        source: "qrc:/ZT/Layout/Popup/ZTPopuper.qml"
    }
}
