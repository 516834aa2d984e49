import QtQuick
import ZT.Layout.Popup

// The view of a popup: its children go into the skin's content area. `popup` is the
// popup object it shows; the layer sets it.
Item {
    id: root
    property var popup: null
    default property alias content: skin.contentData
    readonly property alias contentGroup: skin.contentGroup
    implicitWidth: 400
    implicitHeight: 300

    PopupMobileSkin {
        id: skin
        anchors.fill: parent
        host: root
    }
    // Clicks inside the popup never reach the backdrop.
    MouseArea { anchors.fill: parent; z: -1; acceptedButtons: Qt.AllButtons }
}
