pragma ComponentBehavior: Bound

import QtQuick
import ZT.App
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Programme

// The programme (the main layout's slot "timetable"): the followed users' shows of today and
// the next six days, day by day, and beside it the top shows.
Rectangle {
    id: root
    objectName: "pageTimeTable"
    property string kind: "timetable"
    property string caption
    property var page: ZT.ztlayout ? ZT.ztlayout.timetable : null // qmllint disable type
    readonly property string viewState: page ? page.viewState : "load"
    color: "#F4F5F7"

    onPageChanged: if (page) page.showed()
    Component.onCompleted: if (page) page.showed()

    Item {
        id: programme
        width: parent.width - topPanel.width - 1
        height: parent.height

        Item {
            id: head
            width: parent.width
            height: 56
            Text {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("programme_title"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 18
                font.weight: Font.Medium
            }
            ZTRectbut {
                objectName: "addShowButton"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                type: "primary"
                label: (Str.revision, Str.getBase("tvshow_add"))
                onClicked: root.page.addClick()
            }
        }
        ListView {
            id: days
            objectName: "dayList"
            anchors.top: head.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            spacing: 10
            visible: root.viewState === "normal"
            model: root.page ? root.page.dayList : null
            delegate: Item {
                id: block
                required property var modelData
                required property int index
                objectName: "day_" + index
                width: ListView.view.width
                height: heading.height + rule.height + tiles.height + 16
                Row {
                    id: heading
                    x: 20
                    height: 30
                    spacing: 10
                    Text {
                        objectName: "weekName"
                        anchors.baseline: parent.bottom
                        anchors.baselineOffset: -8
                        text: (Str.revision, block.modelData.weekName)
                        textFormat: Text.PlainText
                        color: UiStyle.text
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    Text {
                        objectName: "dayName"
                        anchors.baseline: parent.bottom
                        anchors.baselineOffset: -8
                        text: (Str.revision, block.modelData.dayName)
                        textFormat: Text.PlainText
                        color: UiStyle.textMuted
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                    }
                }
                Delimetr {
                    id: rule
                    anchors.top: heading.bottom
                    x: 20
                    width: parent.width - 40
                    height: 1
                }
                Flow {
                    id: tiles
                    anchors.top: rule.bottom
                    anchors.topMargin: 8
                    x: 20
                    width: parent.width - 40
                    spacing: 10
                    Repeater {
                        model: block.modelData.list
                        delegate: Rectangle {
                            id: entry
                            required property var modelData
                            readonly property var show: modelData.show
                            width: 280
                            height: 64
                            radius: 4
                            color: entryArea.containsMouse ? "#FAFBFC" : "#FFFFFF"
                            border.color: entry.modelData.online ? "#E8473A" : UiStyle.rule
                            Avatar {
                                id: avatar
                                x: 8
                                width: 48
                                height: 48
                                anchors.verticalCenter: parent.verticalCenter
                                user: entry.show ? entry.show.owner : null
                            }
                            Column {
                                anchors.left: avatar.right
                                anchors.leftMargin: 10
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Row {
                                    spacing: 6
                                    Text {
                                        text: entry.modelData.startString
                                        textFormat: Text.PlainText
                                        color: entry.modelData.online ? "#E8473A" : UiStyle.link
                                        font.family: UiStyle.fontFamily
                                        font.pixelSize: 13
                                        font.weight: Font.Bold
                                    }
                                    Text {
                                        visible: entry.modelData.online
                                        text: (Str.revision, Str.getBase("tvshow_on_air"))
                                        textFormat: Text.PlainText
                                        color: "#E8473A"
                                        font.family: UiStyle.fontFamily
                                        font.pixelSize: 11
                                    }
                                    IconFontello {
                                        text: entry.show ? entry.show.stars : ""
                                        color: "#F2A600"
                                        font.pixelSize: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                Text {
                                    objectName: "titleLabel"
                                    width: parent.width
                                    text: entry.show ? entry.show.title : ""
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: UiStyle.text
                                    font.family: UiStyle.fontFamily
                                    font.pixelSize: 14
                                    font.underline: entryArea.containsMouse
                                }
                                Text {
                                    width: parent.width
                                    text: entry.show && entry.show.owner ? entry.show.owner.nick + " · " + entry.show.durationString : ""
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: UiStyle.textMuted
                                    font.family: UiStyle.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                            MouseArea {
                                id: entryArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.page.entryClick(entry.show)
                            }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "emptyLabel"
            anchors.centerIn: days
            width: parent.width - 60
            visible: root.viewState === "empty" || root.viewState === "error"
            text: (Str.revision, (root.viewState === "error" ? Str.getBase("programme_error") : Str.getBase("programme_empty")))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Preloader {
            objectName: "spinner"
            anchors.centerIn: days
            showed: root.viewState === "load"
        }
    }
    Rectangle {
        x: programme.width
        width: 1
        height: parent.height
        color: UiStyle.rule
    }
    Rectangle {
        id: topPanel
        objectName: "tvShowTop"
        x: programme.width + 1
        width: 300
        height: parent.height
        color: "#FFFFFF"
        readonly property var panel: root.page ? root.page.top : null
        readonly property string panelState: panel ? panel.viewState : "load"
        Text {
            id: topHead
            x: 14
            y: 18
            text: (Str.revision, Str.getBase("tvshows_top_title"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        ListView {
            id: topList
            objectName: "topList"
            anchors.top: topHead.bottom
            anchors.topMargin: 14
            anchors.bottom: parent.bottom
            x: 8
            width: parent.width - 16
            clip: true
            spacing: 6
            visible: topPanel.panelState === "normal"
            model: topPanel.panel ? topPanel.panel.showList : null
            delegate: ShowRow {
                required property var modelData
                required property int index
                objectName: "topRow_" + index
                width: ListView.view.width
                show: modelData
                onClicked: topPanel.panel.rowClick(index)
            }
        }
        Text {
            anchors.top: topHead.bottom
            anchors.topMargin: 30
            x: 14
            width: parent.width - 28
            visible: topPanel.panelState === "error" || (topPanel.panelState === "normal" && topList.count === 0)
            text: (Str.revision, (topPanel.panelState === "error" ? Str.getBase("programme_error") : Str.getBase("tvshows_top_empty")))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Preloader {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: topHead.bottom
            anchors.topMargin: 40
            showed: topPanel.panelState === "load"
        }
    }
}
