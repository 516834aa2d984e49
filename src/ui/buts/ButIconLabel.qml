import QtQuick
import ZT.Ui.Buts

// A typed background with a picture and a caption, left-aligned.
BaseBut {
    id: root
    property string label
    property url icon
    property string type: "primary"
    declaredStates: ["normal", "over", "down"]
    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24

    BgBut { anchors.fill: parent; state: BgButTable.isType(root.type) ? root.type : "primary" }
    BgButOver {
        id: overBg
        objectName: "bgOver"
        anchors.fill: parent
        visible: false
        state: BgButTable.isType(root.type) ? root.type : "primary"
    }
    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon.toString() !== "" // qmllint disable type
            source: root.icon
            sourceSize.height: 18
        }
        Text {
            objectName: "iconLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.pixelSize: 14
            color: root.type === "default" ? "#222222" : "#ffffff"
        }
    }
    states: [
        State { name: "over"; PropertyChanges { target: overBg; visible: true } },
        State { name: "down"; PropertyChanges { target: overBg; visible: true } }
    ]
}
