import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Legions

// One legion of the rating: its place, its name link, its members and its fame.
Item {
    id: root
    property var legion: null // a LegionModel
    property int place: 0
    height: 30
    Rectangle {
        objectName: "legionRowShade"
        anchors.fill: parent
        color: "#EEF1F5"
        opacity: area.containsMouse ? 1 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
    }
    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Text {
            objectName: "legionPlace"
            width: 28
            text: String(root.place)
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        LegionNick {
            width: Math.min(implicitWidth, 360)
            legion: root.legion
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 18
        Text {
            objectName: "legionMembers"
            text: (Str.revision, root.legion ? Str.getBase("legion_rating_members", [root.legion.numUsers]) : "")
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "legionFame"
            text: (Str.revision, root.legion ? Str.getBase("legion_rating_fame", [root.legion.fame]) : "")
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            font.bold: true
        }
    }
}
