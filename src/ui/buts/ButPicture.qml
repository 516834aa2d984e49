import QtQuick

// The round pictures of the camera-box buttons: a power symbol, a camera switch or a
// settings cog, plain or highlighted.
Item {
    id: root
    property string kind: "power"
    property bool highlighted: false
    implicitWidth: 32
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.highlighted ? (root.kind === "power" ? "#d9534f" : "#428bca") : Qt.rgba(0, 0, 0, 0.55)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, root.highlighted ? 0.9 : 0.45)
    }
    Canvas {
        id: canvas
        anchors.fill: parent
        visible: root.kind !== "settings"
        property bool hl: root.highlighted
        onHlChanged: requestPaint()
        onPaint: {
            var c = getContext("2d")
            var w = width, h = height, cx = w / 2, cy = h / 2
            c.reset()
            c.strokeStyle = "#ffffff"
            c.fillStyle = "#ffffff"
            c.lineWidth = 2.2
            c.lineCap = "round"
            if (root.kind === "power") {
                c.beginPath()
                c.arc(cx, cy + 1, w * 0.27, -Math.PI / 2 + 0.75, 1.5 * Math.PI - 0.75, false)
                c.stroke()
                c.beginPath()
                c.moveTo(cx, cy - h * 0.32)
                c.lineTo(cx, cy)
                c.stroke()
            } else {
                // camera body with a turning arrow
                c.lineWidth = 1.8
                c.beginPath()
                c.rect(cx - w * 0.28, cy - h * 0.16, w * 0.56, h * 0.36)
                c.stroke()
                c.beginPath()
                c.rect(cx - w * 0.1, cy - h * 0.24, w * 0.2, h * 0.08)
                c.fill()
                c.beginPath()
                c.arc(cx, cy + h * 0.02, w * 0.1, 0.3, 2 * Math.PI - 0.6, false)
                c.stroke()
                c.beginPath()
                c.moveTo(cx + w * 0.11, cy - h * 0.06)
                c.lineTo(cx + w * 0.15, cy + h * 0.04)
                c.lineTo(cx + w * 0.04, cy + h * 0.02)
                c.closePath()
                c.fill()
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: root.kind === "settings"
        text: "\ue802"
        font.family: "Fontello"
        font.pixelSize: root.height * 0.55
        color: "#ffffff"
    }
}
