import QtQuick
import ZT.Utils

// Placeholder of the broadcast-kinds panel; its subsystem draws it.
Rectangle {
    objectName: "pageMyControlPanel"
    color: "#24262c"
    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue80e"
            font.family: "Fontello"
            font.pixelSize: 48
            color: "#5bc0de"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("layout_my_room"))
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.pixelSize: 16
            color: "#c9ccd3"
        }
    }
}
