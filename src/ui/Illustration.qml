import QtQuick
import ZT.Ui

// A framed picture.
Item {
    id: root
    property alias source: picture.source
    implicitWidth: 120
    implicitHeight: 80
    Rectangle {
        anchors.fill: parent
        color: "#F2F3F5"
        border.color: "#DDDFE2"
        radius: 2
    }
    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: 1
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        clip: true
    }
}
