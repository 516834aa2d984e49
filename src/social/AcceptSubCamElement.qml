import QtQuick
import ZT.Social
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's chat item for a camera-join request (a UserToJoin as `record`, or the chat row
// whose item it is as `row`): the requester's nick, a silent preview, the countdown and accept
// or ignore; the state text follows the state. White under the pointer.
Item {
    id: root
    objectName: "acceptSubCamElement"
    // The chat view gives the row (its item is the UserToJoin); the record can also be set alone.
    property var row: null
    property var record: row ? row.item : null
    // The chat view that shows the row: a click outside the buttons addresses the requester.
    property var render: null
    readonly property alias logic: logic
    readonly property string currentState: logic.currentState
    implicitWidth: 320

    function stateText(state, timeLeft) {
        switch (state) {
        case "accept": return Str.getBase("sub_cam_state_accept")
        case "ignore": return Str.getBase("sub_cam_state_ignore")
        case "unignore": return Str.getBase("sub_cam_state_unignore")
        case "missed": return Str.getBase("sub_cam_state_missed")
        default: return Str.getBase("sub_cam_wants_to_join", [timeLeft])
        }
    }
    implicitHeight: 96

    AcceptSubCamElementLogic {
        id: logic
        record: root.record
        shownOnStage: root.visible
    }

    Rectangle {
        anchors.fill: parent
        color: hover.hovered ? "#ffffff" : "transparent"
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    // Under the buttons and links, which take their own clicks.
    MouseArea {
        objectName: "rowArea"
        anchors.fill: parent
        onClicked: if (root.render && root.row && root.record && root.record.broadcast)
            root.render.joinRequestClicked(root.row, root.record.broadcast.user)
    }

    Loader {
        id: preview
        objectName: "camPreview"
        x: 6
        y: 6
        width: 112
        height: 84
        active: logic.camPreview !== null
        source: "qrc:/ZT/Display/Views/DisplayBoxLiveMini.qml"
        onLoaded: item.box = logic.camPreview
    }

    Column {
        anchors.left: preview.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 6
        spacing: 4
        ZTUserNick {
            objectName: "nickLabel"
            user: root.record && root.record.broadcast ? root.record.broadcast.user : null
            fontSize: 13
        }
        Text {
            objectName: "stateText"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            color: "#44474f"
            text: (Str.revision, root.stateText(logic.currentState, logic.timeLeft))
        }
        Row {
            spacing: 10
            ZTRectbut {
                objectName: "acceptBut"
                visible: logic.currentState === "normal"
                type: "success"
                label: (Str.revision, Str.getBase("sub_cam_accept"))
                onClicked: logic.acceptClick()
            }
            Link {
                objectName: "ignoreLink"
                anchors.verticalCenter: parent.verticalCenter
                visible: logic.currentState === "normal" || logic.currentState === "missed"
                text: (Str.revision, Str.getBase("sub_cam_ignore"))
                onClicked: logic.ignoreClick()
            }
            Link {
                objectName: "unignoreLink"
                anchors.verticalCenter: parent.verticalCenter
                visible: logic.currentState === "ignore"
                text: (Str.revision, Str.getBase("sub_cam_unignore"))
                onClicked: logic.unignoreClick()
            }
        }
    }
}
