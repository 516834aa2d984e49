import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts

// One own present to feed: its picture, its giver's nick and the feed button, which takes no
// clicks while its call is pending.
Item {
    id: root
    property var present: null
    property var view: null
    property bool pending: false
    readonly property var slot: present ? present.slot : null
    width: 140
    height: 170
    state: hover.hovered ? "over" : "normal"
    states: [State { name: "normal" }, State { name: "over" }]

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 6
        color: root.state === "over" ? "#f7f8fa" : "transparent"
    }
    Image {
        objectName: "feedMyPicture"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 90
        height: 90
        fillMode: Image.PreserveAspectFit
        source: root.slot ? root.slot.iconSource : ""
    }
    Text {
        id: nick
        objectName: "feedMyNick"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 98
        width: parent.width - 10
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: root.present && root.present.fromUser ? root.present.fromUser.nick : ""
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
        font.underline: nickHover.hovered
        color: UiStyle.text
        HoverHandler { id: nickHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: root.view.showGiver(root.present) }
    }
    ZTRectbut {
        objectName: "feedBut"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 124
        enabled: !root.pending
        opacity: enabled ? 1 : 0.5
        label: (Str.revision, Str.getBase("pet_feed"))
        onClicked: root.view.feed(root.present)
    }
}
