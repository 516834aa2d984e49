import QtQuick
import ZT.App
import ZT.Chat.Panel
import ZT.Ui
import ZT.Utils

// The chat panel (the main layout's slot "chat"): the ban and enchantment bars, the current
// room's lines, the link to the newest line while the user reads back, and the input bar.
Rectangle {
    id: root
    objectName: "chatPanel"
    property string kind: "chat"
    readonly property var layout: ZT.ztlayout
    readonly property ZTChatPanel panel: layout.chat
    readonly property ChatRender render: panel.render
    readonly property ZTChatInput input: panel.input
    readonly property var me: panel.me
    color: "#FFFFFF"

    ChatBanInfo { id: banInfo; user: root.me }
    ChatEffectInfo { id: effectInfo }

    Column {
        id: bars
        width: parent.width
        Rectangle {
            objectName: "banBar"
            visible: root.me !== null && root.me.banTime > 0
            width: parent.width
            height: visible ? banText.implicitHeight + 12 : 0
            color: "#000000"
            Text {
                id: banText
                objectName: "banText"
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: parent.visible ? (Str.revision, banInfo.revision, banInfo.getBanText(root.me.banTime, root.me.banUserId)) : ""
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: banInfo.click() }
        }
        Rectangle {
            objectName: "effectBar"
            visible: root.me !== null && root.me.effectTime > 0
            width: parent.width
            height: visible ? effectText.implicitHeight + 12 : 0
            color: "#B52F7B"
            Text {
                id: effectText
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: parent.visible ? (Str.revision, root.me.effectTime, root.me.currentEffect, root.panel.effectTitle()) : ""
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: effectInfo.click() }
        }
    }

    // A click beside the lines takes the keyboard focus from the input.
    MouseArea {
        anchors.top: bars.bottom
        anchors.bottom: inputBar.top
        width: parent.width
        onClicked: root.forceActiveFocus()
    }

    ChatRenderView {
        id: lines
        objectName: "chatRender"
        anchors.top: bars.bottom
        anchors.bottom: inputBar.top
        // The newest-line link takes a strip of its own: the last line shown stays readable.
        anchors.bottomMargin: newestLink.visible ? newestLink.height + 2 * newestLink.anchors.bottomMargin : 0
        width: parent.width
        render: root.render
    }

    ButLock {
        id: lockBut
        objectName: "butLock"
        anchors.top: bars.bottom
        anchors.right: parent.right
        anchors.margins: 4
        visible: logic.inUserRoom
    }

    // The newest-line link.
    Rectangle {
        id: newestLink
        objectName: "newestLink"
        visible: root.render.unreadMessages > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: inputBar.top
        anchors.bottomMargin: 8
        width: newest.implicitWidth + 24
        height: 28
        radius: 14
        color: "#428BCA"
        Text {
            id: newest
            anchors.centerIn: parent
            text: (Str.revision, Str.getBase("chat_new_lines", [root.render.unreadMessages]))
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.panel.newestLineClicked() }
    }

    ZTChatInputView {
        id: inputBar
        objectName: "chatInput"
        anchors.bottom: parent.bottom
        width: parent.width
        input: root.input
    }
}
