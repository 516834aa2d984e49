import QtQuick
import ZT.Ui

// The own-user button of the tab bar: the own picture, nick with its fame picture and PRO
// mark, side by side and clipped to the button, over a background shown only while the
// pointer is over it.
Item {
    id: root
    property var user
    property bool compact: false
    signal clicked()
    objectName: "userInfoBut"
    clip: true
    width: row.implicitWidth + 20
    height: parent ? parent.height : 48

    Rectangle {
        objectName: "overBackground"
        anchors.fill: parent
        visible: area.containsMouse
        color: UiStyle.tabOver
    }
    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Avatar {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            user: root.user
            url: root.user ? root.user.avatar : ""
        }
        ZTUserNick {
            visible: !root.compact
            anchors.verticalCenter: parent.verticalCenter
            user: root.user
            interactive: false
            textColor: "#FFFFFF"
            textOnlineColor: "#FFFFFF"
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
