import QtQuick
import ZT.Ui

// A user's picture in a circle: the photo, or the letter picture of the nick. With a user
// set, a click opens the user's actions; otherwise it passes on.
// qmllint disable alias
Item {
    // qmllint enable alias
    id: root
    implicitWidth: 48
    implicitHeight: 48
    property alias url: logic.url
    property alias userId: logic.userId
    property alias user: logic.user
    property alias source: logic.source
    readonly property alias look: logic.look
    property color borderColor: "#DDDDDD"
    property real borderWeight: 1
    property real borderVisible: 0
    property bool showed: true
    onShowedChanged: visible = showed

    AvatarLogic { id: logic }

    BitmapShape {
        id: ellipse
        objectName: "ellipse"
        anchors.centerIn: parent
        width: logic.look === "over" ? root.width : Math.round(root.width * 0.92)
        height: logic.look === "over" ? root.height : Math.round(root.height * 0.92)
        circle: true
        image: logic.source // qmllint disable type
        fillColor: logic.look === "loading" ? UiStyle.loadingFill : "transparent"
        borderColor: root.borderColor
        borderWidth: root.borderWeight
        borderOpacity: logic.look === "loading" ? 1 : root.borderVisible
        Behavior on width { NumberAnimation { duration: 120 } }
        Behavior on height { NumberAnimation { duration: 120 } }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        propagateComposedEvents: true
        onEntered: logic.pointerOver()
        onExited: logic.pointerOut()
        onClicked: mouse => mouse.accepted = logic.click()
    }
}
