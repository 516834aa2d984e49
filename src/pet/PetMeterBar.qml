import QtQuick
import ZT.Ui

// One meter's row: its label over bars, each a fill picture laid over the common frame (a
// left end and a stretched middle). `fills` are the bars' shares (0 to 1), `pictures` their
// fill pictures in the same order.
Column {
    id: root
    property string label
    property var fills: []
    property var pictures: []
    property string toolTip
    property bool showed: true

    visible: showed
    width: parent ? parent.width : 140
    spacing: 2

    Text {
        objectName: "meterLabel"
        text: root.label
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 11
        color: UiStyle.textMuted
    }
    Repeater {
        model: root.fills.map((f, i) => ({share: f, picture: root.pictures[i]}))
        delegate: Item {
            id: bar
            required property var modelData
            objectName: "bar"
            readonly property real share: Math.max(0, Math.min(1, modelData.share))
            width: parent ? parent.width : 0
            height: 8
            Image {
                id: frameLeft
                width: 4
                height: 8
                source: "qrc:/zt/petmenu/frame_left.png"
            }
            Image {
                x: 4
                width: bar.width - 8
                height: 8
                source: "qrc:/zt/petmenu/frame_middle.png"
            }
            Image {
                x: bar.width - 4
                width: 4
                height: 8
                mirror: true
                source: "qrc:/zt/petmenu/frame_left.png"
            }
            Image {
                objectName: "fill"
                x: 1
                y: 1
                width: Math.round((bar.width - 2) * bar.share)
                height: 6
                visible: width > 0
                source: bar.modelData.picture
            }
        }
    }
    ToolTipHover { toolTip: root.toolTip }
}
