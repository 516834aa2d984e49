import QtQuick
import ZT.App
import ZT.BroadcastKinds

// The own room without a broadcast (the main layout's slot "controlPanel"): the kind panel
// the layout keeps, on the room's dark ground.
Rectangle {
    id: root
    objectName: "pageMyControlPanel"
    property string kind: "controlPanel"
    property string caption
    readonly property var layout: ZT.ztlayout
    color: "#24262c"
    ControlPanelView {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 560)
        panel: root.layout ? root.layout.controlPanel : null
        textColor: "#e6e8ec"
    }
}
