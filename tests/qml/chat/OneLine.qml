import QtQuick
import ZT.Ui

// One line over an area that counts the clicks that reach it.
Rectangle {
    id: root
    width: 320
    height: 160
    color: "#ffffff"
    property int clicksBelow: 0

    MouseArea {
        anchors.fill: parent
        onPressed: root.clicksBelow++
    }
    SmartTextItem {
        objectName: "line"
        x: 10
        y: 10
        width: 170
        block: chatLine
    }
}
