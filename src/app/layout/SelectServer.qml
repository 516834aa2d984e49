pragma ComponentBehavior: Bound

import QtQuick
import ZT.Utils
import ZT.Layout

// The screen of the state select: the instance is full; the user picks another server.
Item {
    id: root
    objectName: "selectServer"

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#2a0a10" }
            GradientStop { position: 1; color: "#12040a" }
        }
    }
    // a field of soft stars behind the tiles
    Repeater {
        model: 40
        Rectangle {
            required property int index
            x: (index * 137) % Math.max(1, root.width)
            y: (index * 89) % Math.max(1, root.height)
            width: 2 + index % 3; height: width; radius: width / 2
            color: "#ffffff"
            opacity: 0.08 + (index % 5) * 0.05
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 26
        Text {
            objectName: "selectLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(root.width - 40, 560)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("select_server_full"))
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: 22
            color: "#ffffff"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            ServerIcon {
                objectName: "tileGen1"
                title: (Str.revision, Str.getBase("server_general_1"))
                instId: SelectServer.gen1
                tint: "#428bca"
                fur: "#f0a34a"
            }
            ServerIcon {
                objectName: "tileGen2"
                title: (Str.revision, Str.getBase("server_general_2"))
                instId: SelectServer.gen2
                tint: "#aa66cc"
                fur: "#9aa3ad"
            }
        }
    }
}
