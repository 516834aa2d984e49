import QtQuick
import ZT.Ui

// A user's nick on one line: the role or fame icon, the nick coloured by presence, and the
// PRO mark. The whole line is one click target that opens the user's actions.
Item {
    id: root
    property alias user: logic.user
    property alias userId: logic.userId
    property alias textColor: logic.textColor
    property alias textOnlineColor: logic.textOnlineColor
    readonly property alias logic: logic
    property int fontSize: 13
    // Off in rows that take the click as a whole.
    property bool interactive: true
    // The row that holds the line is under the pointer (the nick underlines with it).
    property bool rowHovered: false
    property bool showed: true
    onShowedChanged: visible = showed
    // The natural width; a narrower line elides the nick, keeping the icon and the mark.
    readonly property real sideWidth: (bitmap.visible ? bitmap.width + row.spacing : 0)
                                      + (mark.visible ? mark.width + row.spacing : 0)
    implicitWidth: sideWidth + label.implicitWidth
    implicitHeight: Math.max(16, row.implicitHeight)

    UserNickLogic { id: logic }

    Row {
        id: row
        spacing: 1
        anchors.verticalCenter: parent.verticalCenter
        Image {
            id: bitmap
            objectName: "bitmap"
            source: logic.iconUrl
            visible: logic.iconUrl !== ""
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, root.width - root.sideWidth))
            text: logic.nick
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: logic.color
            font.family: UiStyle.fontFamily
            font.pixelSize: root.fontSize
            font.weight: Font.Medium
            font.underline: logic.hovered || root.rowHovered
        }
        IconFontello {
            id: mark
            objectName: "mark"
            anchors.verticalCenter: parent.verticalCenter
            visible: logic.isPro
            text: "\ue843"
            color: "#E0A800"
            font.pixelSize: root.fontSize - 1
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: logic.hovered = true
        onExited: logic.hovered = false
        onClicked: logic.showMenu()
    }
}
