import QtQuick
import ZT.Ui
import ZT.Utils

// The time an order has left: a bar that runs down and the seconds beside it.
Item {
    id: root
    property real timeDelay: 0
    property real total: 30000
    property int secondsLeft: 0
    implicitHeight: 18
    readonly property real share: Math.max(0, Math.min(1, 1 - timeDelay / total))

    Rectangle {
        id: track
        anchors.left: parent.left
        anchors.right: seconds.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: 6
        radius: 3
        color: UiStyle.loadingFill
        Rectangle {
            objectName: "countdownBar"
            width: track.width * root.share
            height: parent.height
            radius: 3
            color: root.share > 0.33 ? "#5CB85C" : "#E8473A"
        }
    }
    Text {
        id: seconds
        objectName: "countdownSeconds"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        horizontalAlignment: Text.AlignRight
        text: (Str.revision, Str.getBase("tvorder_seconds_p", [root.secondsLeft]))
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
}
