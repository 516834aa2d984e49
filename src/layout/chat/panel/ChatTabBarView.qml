import QtQuick
import ZT.App
import ZT.Chat.Panel
import ZT.Payment
import ZT.Ui
import ZT.Utils

// The room tab bar (the main layout's slot "bar"): the seven tabs, then the own-user button
// and the application buttons, side by side over the bar's full height above a 2 px white
// strip. As the bar narrows past its thresholds it leaves buttons out, the right-most first.
Rectangle {
    id: root
    objectName: "chatTabBar"
    property string kind: "bar"
    readonly property var layout: ZT.ztlayout
    readonly property ZTChatTabBar bar: layout.bar
    readonly property var me: bar.me
    readonly property var limits: bar.widthThresholds
    color: "#333333"

    function wider(i) { return root.width >= root.limits[i] }
    // The tabs with their captions and the buttons do not fit side by side: the tabs other
    // than the selected one show their icons only.
    readonly property bool crowded: tAfisha.fullWidth + tMy.fullWidth + tScene.fullWidth + tStudio.fullWidth
                                    + tTimeTable.fullWidth + tNews.fullWidth + tCity.fullWidth + buttons.width > root.width

    Rectangle {
        objectName: "strip"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: "#FFFFFF"
    }

    Row {
        id: row
        height: parent.height - 2
        ChatTabView {
            id: tAfisha
            tab: root.bar.tabAfisha
            caption: (Str.revision, Str.getBase("layout_tab_cameras"))
            icon: "\ue803"
            iconWhenSelected: true
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("afisha")
        }
        ChatTabView {
            id: tMy
            tab: root.bar.tabMy
            caption: (Str.revision, Str.getBase("layout_tab_my_room"))
            icon: "\ue811"
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("my")
        }
        ChatTabView {
            id: tScene
            tab: root.bar.tabScene
            caption: (Str.revision, Str.getBase("layout_tab_scene"))
            icon: "\ue804"
            closeable: true
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("scene")
            onCloseClicked: root.bar.closeScene()
        }
        ChatTabView {
            id: tStudio
            tab: root.bar.tabStudio
            caption: (Str.revision, Str.getBase("layout_tab_legion"))
            icon: "\ue82a"
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("studio")
        }
        ChatTabView {
            id: tTimeTable
            tab: root.bar.tabTimeTable
            caption: (Str.revision, Str.getBase("layout_tab_timetable"))
            icon: "\ue83c"
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("timetable")
        }
        ChatTabView {
            id: tNews
            tab: root.bar.tabNews
            caption: (Str.revision, Str.getBase("layout_tab_news"))
            icon: "\ue840"
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("news")
        }
        ChatTabView {
            id: tCity
            tab: root.bar.tabCity
            caption: (Str.revision, Str.getBase("layout_tab_city"))
            icon: "\ue80f"
            compact: !root.wider(6) || root.crowded
            onClicked: root.bar.clickTab("city")
        }
    }

    Row {
        id: buttons
        objectName: "buttons"
        anchors.right: parent.right
        height: parent.height - 2
        ButUserInfo {
            user: root.me
            compact: !root.wider(7)
            visible: root.wider(8)
            onClicked: root.bar.clickUserInfo()
        }
        // The coin balance.
        ZTMoney {
            objectName: "money"
            visible: root.wider(5)
            height: parent.height
            money: root.bar.money
        }
        // The recommendations.
        TabBlack {
            objectName: "myRec"
            visible: root.wider(2)
            height: parent.height
            implicitWidth: recRow.implicitWidth + 24
            onClicked: root.bar.clickMyRec()
            Row {
                id: recRow
                anchors.centerIn: parent
                spacing: 4
                IconFontello { anchors.verticalCenter: parent.verticalCenter; text: "\ue812"; color: "#8FD16A"; font.pixelSize: 13 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.me ? root.me.recs : 0
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                }
            }
        }
        // The letters.
        TabBlack {
            objectName: "letters"
            visible: root.wider(3)
            height: parent.height
            implicitWidth: letterRow.implicitWidth + 24
            onClicked: root.bar.clickLetters()
            Row {
                id: letterRow
                anchors.centerIn: parent
                spacing: 4
                IconFontello { anchors.verticalCenter: parent.verticalCenter; text: "\ue81c"; color: "#FFFFFF"; font.pixelSize: 14 }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.me && root.me.lettersUnread > 0
                    width: unread.implicitWidth + 8
                    height: 16
                    radius: 8
                    color: "#E8473A"
                    Text {
                        id: unread
                        anchors.centerIn: parent
                        text: root.me ? root.me.lettersUnread : 0
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }
        }
        ButTopBarShop {
            objectName: "butShop"
            visible: root.wider(4)
            height: parent.height
            label: (Str.revision, Str.getBase("ui_shop"))
            onClicked: root.bar.clickShop()
        }
        // The tops.
        TabBlack {
            objectName: "topUsers"
            visible: root.wider(1)
            height: parent.height
            onClicked: root.bar.clickTopUsers()
            IconFontello { anchors.centerIn: parent; text: "\ue82a"; color: "#FFC940"; font.pixelSize: 16 }
        }
        ButTopBarSearch {
            objectName: "butSearch"
            visible: root.wider(0)
            height: parent.height
        }
        ButTopBarSettings {
            objectName: "butSettings"
            height: parent.height
        }
        TabBlackFullscreen {
            objectName: "butFullscreen"
            visible: root.wider(7)
            height: parent.height
            onClicked: root.bar.toggleFullScreen(root)
        }
    }
}
