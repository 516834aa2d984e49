import QtQuick
import ZT.Ui.Buts

// A typed background with an icon glyph and a caption; the parts take no pointer input.
BaseBut {
    id: root
    property string label
    property string icon
    property int iconSize: 24
    property int iconPaddingTop: 0
    property color iconColor: "#000000"
    property string type: "primary"
    declaredStates: ["normal", "over", "down", "disable"]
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
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: root.iconPaddingTop
            visible: root.icon !== ""
            text: root.icon
            font.family: "Fontello"
            font.pixelSize: root.iconSize
            color: root.iconColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: root.label
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: 14
            color: root.type === "default" ? "#000000" : "#ffffff"
        }
    }
    states: [
        State { name: "over"; PropertyChanges { target: overBg; visible: true } },
        State { name: "down"; PropertyChanges { target: overBg; visible: true } }
    ]
}
