import QtQuick

// The client's cat: a face drawn in vectors, happy, sad or sleepy, in any size.
Canvas {
    id: root
    property string mood: "happy"
    property color fur: "#f0a34a"
    property color furDark: "#c9772a"
    property color inner: "#ffd9c2"
    property real blink: 0 // 0 open .. 1 closed
    implicitWidth: 96
    implicitHeight: 84
    antialiasing: true

    onMoodChanged: requestPaint()
    onFurChanged: requestPaint()
    onBlinkChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        var c = getContext("2d")
        c.reset()
        var w = width, h = height
        var s = Math.min(w / 96, h / 84)
        c.save()
        c.translate((w - 96 * s) / 2, (h - 84 * s) / 2)
        c.scale(s, s)
        // ears
        c.fillStyle = root.fur
        c.beginPath(); c.moveTo(10, 40); c.lineTo(16, 2); c.lineTo(42, 22); c.closePath(); c.fill()
        c.beginPath(); c.moveTo(86, 40); c.lineTo(80, 2); c.lineTo(54, 22); c.closePath(); c.fill()
        c.fillStyle = root.inner
        c.beginPath(); c.moveTo(17, 32); c.lineTo(20, 11); c.lineTo(35, 23); c.closePath(); c.fill()
        c.beginPath(); c.moveTo(79, 32); c.lineTo(76, 11); c.lineTo(61, 23); c.closePath(); c.fill()
        // head
        c.fillStyle = root.fur
        c.beginPath(); c.ellipse(6, 14, 84, 68); c.fill()
        // stripes
        c.strokeStyle = root.furDark
        c.lineWidth = 3.5
        c.lineCap = "round"
        c.beginPath(); c.moveTo(48, 16); c.lineTo(48, 27); c.stroke()
        c.beginPath(); c.moveTo(39, 18); c.lineTo(41, 26); c.stroke()
        c.beginPath(); c.moveTo(57, 18); c.lineTo(55, 26); c.stroke()
        // muzzle
        c.fillStyle = "#fff3e6"
        c.beginPath(); c.ellipse(28, 50, 40, 28); c.fill()
        // eyes
        var sad = root.mood === "sad"
        var sleepy = root.mood === "sleepy"
        var open = 1 - root.blink
        if (sleepy || open < 0.15) {
            c.strokeStyle = "#3a2416"
            c.lineWidth = 3
            c.beginPath(); c.arc(31, 42, 7, 0.15 * Math.PI, 0.85 * Math.PI, false); c.stroke()
            c.beginPath(); c.arc(65, 42, 7, 0.15 * Math.PI, 0.85 * Math.PI, false); c.stroke()
        } else {
            c.fillStyle = "#3a2416"
            c.beginPath(); c.ellipse(24, 42 - 8 * open, 14, 16 * open); c.fill()
            c.beginPath(); c.ellipse(58, 42 - 8 * open, 14, 16 * open); c.fill()
            c.fillStyle = "#ffffff"
            c.beginPath(); c.ellipse(27, 37 - 3 * open, 5, 6 * open); c.fill()
            c.beginPath(); c.ellipse(61, 37 - 3 * open, 5, 6 * open); c.fill()
            if (sad) {
                // drooping brows and a tear
                c.strokeStyle = "#7a4a24"
                c.lineWidth = 2.5
                c.beginPath(); c.moveTo(20, 27); c.lineTo(36, 31); c.stroke()
                c.beginPath(); c.moveTo(76, 27); c.lineTo(60, 31); c.stroke()
                c.fillStyle = "#6fc3ff"
                c.beginPath(); c.moveTo(25, 52); c.quadraticCurveTo(20, 61, 25, 63); c.quadraticCurveTo(30, 61, 25, 52); c.fill()
            }
        }
        // nose
        c.fillStyle = "#e26d7d"
        c.beginPath(); c.moveTo(43, 54); c.lineTo(53, 54); c.lineTo(48, 60); c.closePath(); c.fill()
        // mouth
        c.strokeStyle = "#3a2416"
        c.lineWidth = 2
        c.beginPath()
        if (sad) {
            c.moveTo(39, 70); c.quadraticCurveTo(48, 63, 57, 70)
        } else {
            c.moveTo(48, 60); c.quadraticCurveTo(44, 67, 38, 64)
            c.moveTo(48, 60); c.quadraticCurveTo(52, 67, 58, 64)
        }
        c.stroke()
        // whiskers
        c.strokeStyle = "#7a5a40"
        c.lineWidth = 1.3
        c.beginPath()
        c.moveTo(30, 58); c.lineTo(4, 54)
        c.moveTo(30, 62); c.lineTo(5, 64)
        c.moveTo(66, 58); c.lineTo(92, 54)
        c.moveTo(66, 62); c.lineTo(91, 64)
        c.stroke()
        c.restore()
    }
}
