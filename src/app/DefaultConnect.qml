import QtQuick
import ZT.App
import ZT.Utils

Rectangle {
    color: "#20232a"

    Text {
        objectName: "connectTitle"
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: "#f0f0f0"
        font.pixelSize: 20
        text: (Str.revision, ZT.connectLayout.title) // qmllint disable type
    }
}
