import QtQuick

// The mark of a network on its share button, drawn in lines and fills of one colour:
// 0 Facebook, 1 VK, 2 Odnoklassniki, 3 MoiMir, 4 Twitter (ShareLinks::Network).
Canvas {
    id: root
    property int network: -1
    property color color: "#ffffff"
    width: 26
    height: 26
    onNetworkChanged: requestPaint()
    onColorChanged: requestPaint()
    onPaint: {
        var c = getContext("2d")
        var w = width, h = height
        c.reset()
        c.strokeStyle = root.color
        c.fillStyle = root.color
        c.lineWidth = Math.max(2, w / 9)
        c.lineJoin = "round"
        c.lineCap = "round"
        if (network === 0) {
            // A lower-case f: the stem bending right at its top, and the bar.
            c.beginPath()
            c.moveTo(w * 0.46, h * 0.94)
            c.lineTo(w * 0.46, h * 0.34)
            c.arcTo(w * 0.46, h * 0.1, w * 0.7, h * 0.1, w * 0.22)
            c.lineTo(w * 0.72, h * 0.1)
            c.moveTo(w * 0.28, h * 0.44)
            c.lineTo(w * 0.68, h * 0.44)
            c.stroke()
        } else if (network === 1) {
            // "vk" in strokes: the v, then the k's stem and its two arms.
            c.lineWidth = Math.max(2, w / 12)
            c.beginPath()
            c.moveTo(w * 0.06, h * 0.36)
            c.lineTo(w * 0.24, h * 0.74)
            c.lineTo(w * 0.42, h * 0.36)
            c.moveTo(w * 0.56, h * 0.2)
            c.lineTo(w * 0.56, h * 0.74)
            c.moveTo(w * 0.9, h * 0.36)
            c.lineTo(w * 0.6, h * 0.56)
            c.lineTo(w * 0.92, h * 0.74)
            c.stroke()
        } else if (network === 2) {
            // A figure: a ring for the head, arms raised to it, legs apart.
            c.beginPath()
            c.arc(w * 0.5, h * 0.27, w * 0.15, 0, 2 * Math.PI)
            c.stroke()
            c.beginPath()
            c.moveTo(w * 0.28, h * 0.54)
            c.quadraticCurveTo(w * 0.5, h * 0.68, w * 0.72, h * 0.54)
            c.moveTo(w * 0.5, h * 0.64)
            c.lineTo(w * 0.3, h * 0.9)
            c.moveTo(w * 0.5, h * 0.64)
            c.lineTo(w * 0.7, h * 0.9)
            c.stroke()
        } else if (network === 3) {
            // An at sign: a small ring inside an open larger one whose tail meets it.
            c.lineWidth = Math.max(2, w / 12)
            c.beginPath()
            c.arc(w * 0.5, h * 0.5, w * 0.15, 0, 2 * Math.PI)
            c.stroke()
            c.beginPath()
            c.moveTo(w * 0.65, h * 0.36)
            c.lineTo(w * 0.65, h * 0.58)
            c.quadraticCurveTo(w * 0.66, h * 0.7, w * 0.78, h * 0.68)
            c.quadraticCurveTo(w * 0.92, h * 0.62, w * 0.9, h * 0.48)
            c.arc(w * 0.5, h * 0.5, w * 0.4, -0.05, -Math.PI * 1.6, true)
            c.stroke()
        } else if (network === 4) {
            // A bird: a round body with a raised wing, a short beak and a tail.
            c.beginPath()
            c.moveTo(w * 0.06, h * 0.72)
            c.quadraticCurveTo(w * 0.3, h * 0.8, w * 0.44, h * 0.7)
            c.quadraticCurveTo(w * 0.2, h * 0.66, w * 0.18, h * 0.58)
            c.quadraticCurveTo(w * 0.24, h * 0.6, w * 0.3, h * 0.58)
            c.quadraticCurveTo(w * 0.12, h * 0.5, w * 0.14, h * 0.4)
            c.quadraticCurveTo(w * 0.2, h * 0.44, w * 0.26, h * 0.43)
            c.quadraticCurveTo(w * 0.1, h * 0.3, w * 0.18, h * 0.14)
            c.quadraticCurveTo(w * 0.34, h * 0.34, w * 0.52, h * 0.36)
            c.quadraticCurveTo(w * 0.52, h * 0.14, w * 0.72, h * 0.14)
            c.quadraticCurveTo(w * 0.82, h * 0.14, w * 0.86, h * 0.2)
            c.lineTo(w * 0.96, h * 0.16)
            c.lineTo(w * 0.9, h * 0.26)
            c.lineTo(w * 0.96, h * 0.26)
            c.lineTo(w * 0.88, h * 0.32)
            c.quadraticCurveTo(w * 0.86, h * 0.62, w * 0.56, h * 0.8)
            c.quadraticCurveTo(w * 0.3, h * 0.94, w * 0.06, h * 0.72)
            c.closePath()
            c.fill()
        }
    }
}
