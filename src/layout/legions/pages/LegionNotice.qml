import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Legions
import ZT.Legions.Pages

// A join or leave notice: the user's nick, the legion's emblem and name, and what happened.
Column {
    id: root
    property var notice: null
    property bool joined: true
    readonly property var legion: notice ? notice.legion : null
    readonly property var user: notice ? notice.user : null
    spacing: 12

    Avatar {
        objectName: "noticeAvatar"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        user: root.user
    }
    ZTUserNick {
        objectName: "noticeNick"
        anchors.horizontalCenter: parent.horizontalCenter
        fontSize: 16
        user: root.user
    }
    Text {
        objectName: "noticeText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: (Str.revision, LegionTexts.notice(root.legion, root.user, root.joined))
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
    LegionEmblema {
        objectName: "noticeEmblem"
        anchors.horizontalCenter: parent.horizontalCenter
        width: implicitWidth
        height: implicitHeight
        legionId: root.legion ? root.legion.id : ""
    }
    LegionNick {
        objectName: "noticeLegion"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width)
        legion: root.legion
        font.pixelSize: 16
    }
}
