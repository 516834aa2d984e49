import QtQuick

// The picture of a broadcast kind, drawn in lines: "live", "youtube", "game", "studio",
// "radio", "slideshow", "tv", "vk".
Canvas {
    id: root
    property string kind
    property color color: "#ffffff"
    width: 40
    height: 40
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()
    onPaint: {
        var c = getContext("2d")
        var w = width, h = height
        c.reset()
        c.strokeStyle = root.color
        c.fillStyle = root.color
        c.lineWidth = Math.max(2, w / 16)
        c.lineJoin = "round"
        c.lineCap = "round"
        function rrect(x, y, rw, rh, r) {
            c.beginPath()
            c.moveTo(x + r, y)
            c.arcTo(x + rw, y, x + rw, y + rh, r)
            c.arcTo(x + rw, y + rh, x, y + rh, r)
            c.arcTo(x, y + rh, x, y, r)
            c.arcTo(x, y, x + rw, y, r)
            c.closePath()
        }
        if (kind === "live") {
            rrect(w * 0.1, h * 0.3, w * 0.55, h * 0.42, w * 0.06); c.stroke()
            c.beginPath(); c.moveTo(w * 0.65, h * 0.45); c.lineTo(w * 0.9, h * 0.32); c.lineTo(w * 0.9, h * 0.7); c.lineTo(w * 0.65, h * 0.57); c.closePath(); c.stroke()
        } else if (kind === "youtube") {
            rrect(w * 0.1, h * 0.22, w * 0.8, h * 0.56, w * 0.16); c.stroke()
            c.beginPath(); c.moveTo(w * 0.42, h * 0.37); c.lineTo(w * 0.64, h * 0.5); c.lineTo(w * 0.42, h * 0.63); c.closePath(); c.fill()
        } else if (kind === "game") {
            rrect(w * 0.08, h * 0.3, w * 0.84, h * 0.42, h * 0.2); c.stroke()
            c.beginPath(); c.moveTo(w * 0.22, h * 0.51); c.lineTo(w * 0.38, h * 0.51); c.moveTo(w * 0.3, h * 0.43); c.lineTo(w * 0.3, h * 0.59); c.stroke()
            c.beginPath(); c.arc(w * 0.66, h * 0.47, w * 0.035, 0, 2 * Math.PI); c.fill()
            c.beginPath(); c.arc(w * 0.76, h * 0.56, w * 0.035, 0, 2 * Math.PI); c.fill()
        } else if (kind === "studio") {
            rrect(w * 0.12, h * 0.18, w * 0.76, h * 0.48, w * 0.04); c.stroke()
            c.beginPath(); c.moveTo(w * 0.5, h * 0.66); c.lineTo(w * 0.5, h * 0.8); c.moveTo(w * 0.32, h * 0.82); c.lineTo(w * 0.68, h * 0.82); c.stroke()
            c.beginPath(); c.arc(w * 0.5, h * 0.42, w * 0.05, 0, 2 * Math.PI); c.fill()
            c.beginPath(); c.arc(w * 0.5, h * 0.42, w * 0.14, -0.8, 0.8); c.stroke()
            c.beginPath(); c.arc(w * 0.5, h * 0.42, w * 0.14, Math.PI - 0.8, Math.PI + 0.8); c.stroke()
        } else if (kind === "radio") {
            rrect(w * 0.1, h * 0.36, w * 0.8, h * 0.46, w * 0.06); c.stroke()
            c.beginPath(); c.moveTo(w * 0.3, h * 0.36); c.lineTo(w * 0.72, h * 0.12); c.stroke()
            c.beginPath(); c.arc(w * 0.34, h * 0.59, w * 0.12, 0, 2 * Math.PI); c.stroke()
            c.beginPath(); c.moveTo(w * 0.58, h * 0.52); c.lineTo(w * 0.78, h * 0.52); c.moveTo(w * 0.58, h * 0.64); c.lineTo(w * 0.78, h * 0.64); c.stroke()
        } else if (kind === "slideshow") {
            rrect(w * 0.22, h * 0.16, w * 0.66, h * 0.5, w * 0.04); c.stroke()
            rrect(w * 0.12, h * 0.32, w * 0.66, h * 0.5, w * 0.04); c.stroke()
            c.beginPath(); c.moveTo(w * 0.18, h * 0.76); c.lineTo(w * 0.36, h * 0.54); c.lineTo(w * 0.5, h * 0.68); c.lineTo(w * 0.58, h * 0.6); c.lineTo(w * 0.72, h * 0.76); c.stroke()
        } else if (kind === "tv") {
            rrect(w * 0.1, h * 0.26, w * 0.8, h * 0.5, w * 0.06); c.stroke()
            c.beginPath(); c.moveTo(w * 0.36, h * 0.1); c.lineTo(w * 0.5, h * 0.24); c.lineTo(w * 0.64, h * 0.1); c.stroke()
            c.beginPath(); c.moveTo(w * 0.3, h * 0.88); c.lineTo(w * 0.7, h * 0.88); c.stroke()
        } else if (kind === "vk") {
            rrect(w * 0.1, h * 0.1, w * 0.8, h * 0.8, w * 0.2); c.stroke()
            c.beginPath(); c.moveTo(w * 0.28, h * 0.36); c.lineTo(w * 0.38, h * 0.64); c.lineTo(w * 0.48, h * 0.36); c.stroke()
            c.beginPath(); c.moveTo(w * 0.56, h * 0.34); c.lineTo(w * 0.56, h * 0.66); c.moveTo(w * 0.74, h * 0.36); c.lineTo(w * 0.58, h * 0.5); c.lineTo(w * 0.74, h * 0.64); c.stroke()
        }
    }
}
