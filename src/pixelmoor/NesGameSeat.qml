import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// One seat of a game box's bar: its number, the seated user's nick (a click opens the owner's
// player popup or the user's actions) or, while free, the take-a-gamepad button.
Row {
    id: seat
    property var box
    property bool first: true
    readonly property var nick: seat.box ? (seat.first ? seat.box.userNickFirst : seat.box.userNickSecond) : null
    readonly property bool free: seat.box ? (seat.first ? seat.box.firstFree : seat.box.secondFree) : true
    spacing: 4
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: seat.first ? "1P" : "2P"
        textFormat: Text.PlainText
        color: seat.first ? "#7fd0ff" : "#ffc07f"
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
        font.weight: Font.Bold
    }
    Text {
        objectName: seat.first ? "userNickFirst" : "userNickSecond"
        anchors.verticalCenter: parent.verticalCenter
        visible: !seat.free
        width: Math.min(implicitWidth, 110)
        elide: Text.ElideRight
        text: seat.nick ? seat.nick.userNick : ""
        textFormat: Text.PlainText
        color: "#ffffff"
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        font.underline: nickMouse.containsMouse
        MouseArea {
            id: nickMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: seat.box.nickClicked(seat.first)
        }
    }
    ButFlatBlack {
        objectName: seat.first ? "takeFirst" : "takeSecond"
        anchors.verticalCenter: parent.verticalCenter
        visible: seat.free && seat.box !== null && seat.box !== undefined && seat.box.hasEmulator
                 && seat.box.mySeat === "" && (seat.first || !seat.box.firstFree)
        label: (Str.revision, Str.getBase("nesgame_take_gamepad"))
        onClicked: seat.box.takeGamepad()
    }
}
