import QtQuick
import ZT.Ui

// One tile of the present shop: the kind's large picture, at most 110 on its larger side and
// never enlarged, its title and its price. A click hands the kind to `clicked`.
Item {
    id: root
    property var item: null // a ZTPresentBuyModel
    property var shop: null // the PopUpPresent: its picture fit
    readonly property var slot: item ? item.slot : null
    signal clicked(var slot)
    width: 140
    height: 162
    state: area.containsMouse ? "over" : "normal"
    states: [
        State { name: "normal" },
        State { name: "over" }
    ]

    Rectangle {
        objectName: "glow"
        anchors.centerIn: picture
        width: picture.width + 12
        height: picture.height + 12
        radius: 10
        color: "#FFE9C9"
        visible: root.state === "over"
    }
    Image {
        id: picture
        objectName: "tilePicture"
        readonly property size fit: root.shop && status === Image.Ready
                                    ? root.shop.fitSize(implicitWidth, implicitHeight) : Qt.size(0, 0)
        x: (root.width - width) / 2
        y: 8 + (110 - height) / 2
        width: fit.width
        height: fit.height
        source: root.slot ? root.slot.iconSource : ""
        asynchronous: true
        smooth: true
    }
    Text {
        objectName: "tileTitle"
        anchors.top: parent.top
        anchors.topMargin: 124
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: root.slot ? root.slot.title : ""
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
        font.underline: root.state === "over"
        color: UiStyle.text
    }
    Row {
        anchors.top: parent.top
        anchors.topMargin: 142
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 3
        IconCoin { font.pixelSize: 12 }
        Text {
            objectName: "tilePrice"
            text: root.slot ? String(root.slot.price) : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            font.bold: true
            color: UiStyle.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked(root.slot)
    }
}
