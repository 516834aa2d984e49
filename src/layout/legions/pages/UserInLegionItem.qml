import QtQuick
import ZT.Ui
import ZT.Payment
import ZT.Legions

// One member of the my-legion page: picture, nick, then on the right the money and fame
// figures and the rank. Shaded while the pointer is over it; a click opens the member.
Item {
    id: root
    property var row: null
    // The rank may be changed here (the owner's page).
    property bool editable: false
    // The legion's id, its owner's: the owner's row has no rank to change.
    property string legionId
    readonly property var user: row ? row.user : null
    signal open()
    height: 46

    Rectangle {
        objectName: "rowShade"
        anchors.fill: parent
        color: "#000000"
        opacity: area.containsMouse ? 0.05 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.open()
    }
    Avatar {
        id: avatar
        objectName: "memberAvatar"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        user: root.user
    }
    ZTUserNick {
        id: nick
        objectName: "memberNick"
        x: avatar.x + avatar.width + 10
        width: Math.min(implicitWidth, figures.x - x - 10)
        anchors.verticalCenter: parent.verticalCenter
        user: root.user
        rowHovered: area.containsMouse
    }
    Row {
        id: figures
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        MoneyDelta {
            objectName: "memberMoney"
            anchors.verticalCenter: parent.verticalCenter
            money: root.row ? root.row.statsMoney : 0
        }
        FameDelta {
            objectName: "memberFame"
            anchors.verticalCenter: parent.verticalCenter
            fame: root.row ? root.row.statsFame : 0
        }
        Item {
            width: stars.implicitWidth > 0 ? stars.implicitWidth : 90
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            LegionStatusIndikator {
                id: stars
                objectName: "memberStars"
                anchors.fill: parent
                visible: root.user !== null && root.user.id !== root.legionId
                userId: root.user ? root.user.id : ""
                stars: root.user ? root.user.stars : 0
                edit: root.editable
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 12
        width: parent.width - 24
        height: 1
        color: UiStyle.rule
    }
}
