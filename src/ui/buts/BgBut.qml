import QtQuick
import ZT.Ui.Buts

// The normal colours of a background type (its state): a frame in the border colour and
// the fill inside.
Item {
    id: root
    property bool showBorder: true
    property bool over: false
    state: "primary"
    Rectangle {
        anchors.fill: parent
        color: root.showBorder ? BgButTable.border(root.state, root.over) : BgButTable.fill(root.state, root.over)
        Rectangle {
            anchors.fill: parent
            anchors.margins: root.showBorder ? 1 : 0
            color: BgButTable.fill(root.state, root.over)
        }
    }
}
