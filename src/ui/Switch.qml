import QtQuick
import ZT.Ui

// An animated on/off switch showing isTurnedOn, which its owner binds; it handles no click.
Item {
    id: root
    property bool isTurnedOn: false
    // The property-change event that bindings follow, with the old and the new value.
    signal propertyChange(string name, bool oldValue, bool newValue)
    property color rectFillColor: offTrack
    property color elipseFillColor: offKnob
    readonly property color onTrack: "#7CC46B"
    readonly property color offTrack: "#C9CDD2"
    readonly property color onKnob: "#FFFFFF"
    readonly property color offKnob: "#F4F5F6"
    readonly property real onX: width - knob.width - 2
    readonly property real offX: 2
    readonly property bool animating: mover1.running || mover2.running
    property int turns: 0
    property bool _last: false
    implicitWidth: 44
    implicitHeight: 24

    function turn() {
        if (isTurnedOn === _last)
            return
        const old = _last
        _last = isTurnedOn
        turns++
        if (isTurnedOn) {
            mover2.stop(); colorAnim2.stop(); colorAnim4.stop()
            mover1.start(); colorAnim1.start(); colorAnim3.start()
        } else {
            mover1.stop(); colorAnim1.stop(); colorAnim3.stop()
            mover2.start(); colorAnim2.start(); colorAnim4.start()
        }
        propertyChange("isTurnedOn", old, isTurnedOn)
    }
    onIsTurnedOnChanged: if (ready) turn()
    property bool ready: false
    Component.onCompleted: {
        for (const a of [mover1, mover2, colorAnim1, colorAnim2, colorAnim3, colorAnim4])
            a.duration = 300
        ready = true
        turn()
    }

    Rectangle {
        id: track
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: root.rectFillColor
    }
    Rectangle {
        id: knob
        objectName: "switchEllipse"
        x: root.offX
        y: 2
        width: root.height - 4
        height: width
        radius: width / 2
        color: root.elipseFillColor
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; acceptedButtons: Qt.NoButton }

    NumberAnimation { id: mover1; target: knob; property: "x"; to: root.onX; easing.type: Easing.OutCubic }
    NumberAnimation { id: mover2; target: knob; property: "x"; to: root.offX; easing.type: Easing.OutCubic }
    ColorAnimation { id: colorAnim1; target: root; property: "rectFillColor"; to: root.onTrack }
    ColorAnimation { id: colorAnim2; target: root; property: "rectFillColor"; to: root.offTrack }
    ColorAnimation { id: colorAnim3; target: root; property: "elipseFillColor"; to: root.onKnob }
    ColorAnimation { id: colorAnim4; target: root; property: "elipseFillColor"; to: root.offKnob }
}
