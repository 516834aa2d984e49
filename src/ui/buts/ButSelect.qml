import QtQuick
import ZT.Ui.Buts

// A typed background with a selection arrow.
BaseBut {
    id: root
    property string type: "primary"
    declaredStates: ["normal", "over", "down"]
    implicitWidth: 36
    implicitHeight: 36

    BgBut { anchors.fill: parent; state: BgButTable.isType(root.type) ? root.type : "primary" }
    BgButOver {
        id: overBg
        objectName: "bgOver"
        anchors.fill: parent
        visible: false
        state: BgButTable.isType(root.type) ? root.type : "primary"
    }
    Text {
        anchors.centerIn: parent
        text: "\ue809"
        font.family: "Fontello"
        font.pixelSize: 16
        color: root.type === "default" ? "#333333" : "#ffffff"
    }
    states: [
        State { name: "over"; PropertyChanges { target: overBg; visible: true } },
        State { name: "down"; PropertyChanges { target: overBg; visible: true } }
    ]
}
