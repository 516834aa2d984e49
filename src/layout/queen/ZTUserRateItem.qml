import QtQuick
import ZT.Ui
import ZT.Layout.Queen

// One row of a weekly top: the user's picture in a circle, the nick and the value text.
Item {
    id: root
    property WeeklyTopRow row: null
    height: 40
    Avatar {
        id: avatar
        objectName: "rateAvatar"
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        user: root.row ? root.row.user : null
    }
    ZTUserNick {
        objectName: "rateNick"
        x: avatar.width + 8
        width: Math.min(implicitWidth, value.x - x - 8)
        anchors.verticalCenter: parent.verticalCenter
        user: root.row ? root.row.user : null
    }
    Text {
        id: value
        objectName: "rateValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.row ? root.row.value : ""
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
}
