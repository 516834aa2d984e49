pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.User

// The moderator menu: the user's picture and nick with a refresh, then the blocks the viewer
// may use: the sheriff's (moderators, logs), the administrator's (sheriffs, candidates,
// the record, clones, hard bans) and the super-administrator's (PRO days).
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var menu: popup
    readonly property var user: root.menu ? root.menu.user : null

    Column {
        id: column
        width: parent.width
        spacing: 6
        Row {
            spacing: 10
            Avatar {
                objectName: "moderAvatar"
                width: 48
                height: 48
                user: root.user
            }
            ZTUserNick {
                objectName: "moderNick"
                anchors.verticalCenter: parent.verticalCenter
                user: root.user
                fontSize: 16
            }
            IconFontello {
                objectName: "playBut"
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue80d"
                color: "#6a6d75"
                font.pixelSize: 16
                TapHandler { onTapped: root.menu.refresh() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
        Column {
            objectName: "sheriffBlock"
            width: parent.width
            visible: root.menu ? root.menu.sheriffBlock : false
            ZTActionMenuItem {
                objectName: "appointModer"
                icon: "\ue802"
                title: (Str.revision, Str.getBase("moder_appoint_moder"))
                onClicked: root.menu.appoint(101)
            }
            ZTActionMenuItem {
                objectName: "removeModer"
                icon: "\ue802"
                title: (Str.revision, Str.getBase("moder_remove_moder"))
                onClicked: root.menu.removeModer()
            }
            ZTActionMenuItem {
                objectName: "openLog"
                icon: "\ue823"
                title: (Str.revision, Str.getBase("moder_account_log"))
                onClicked: root.menu.openLog()
            }
            ZTActionMenuItem {
                objectName: "openRemoved"
                icon: "\ue81b"
                title: (Str.revision, Str.getBase("moder_removed_messages"))
                onClicked: root.menu.openRemovedMessages()
            }
        }
        Column {
            objectName: "adminBlock"
            width: parent.width
            spacing: 6
            visible: root.menu ? root.menu.adminBlock : false
            ZTActionMenuItem {
                objectName: "appointSheriff"
                icon: "\ue802"
                title: (Str.revision, Str.getBase("moder_appoint_sheriff"))
                onClicked: root.menu.appoint(102)
            }
            ZTActionMenuItem {
                objectName: "editRecord"
                icon: "\ue80a"
                title: (Str.revision, Str.getBase("moder_edit_record"))
                onClicked: root.menu.editRecord()
            }
            ZTActionMenuItem {
                objectName: "removeKing"
                icon: "\ue80f"
                title: (Str.revision, Str.getBase("moder_remove_king_candidate"))
                onClicked: root.menu.removeCandidate(true)
            }
            ZTActionMenuItem {
                objectName: "removeQueen"
                icon: "\ue80f"
                title: (Str.revision, Str.getBase("moder_remove_queen_candidate"))
                onClicked: root.menu.removeCandidate(false)
            }
            Row {
                objectName: "cloneList"
                x: 12
                spacing: 6
                Repeater {
                    model: root.menu ? root.menu.cloneDP : []
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        required property int index
                        readonly property bool chosen: root.menu !== null && root.menu.cloneIndex === chip.index
                        objectName: "clone" + chip.index
                        width: label.implicitWidth + 16
                        height: 26
                        radius: 4
                        color: chip.chosen ? "#428bca" : "#F0F2F5"
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: chip.modelData
                            textFormat: Text.PlainText
                            color: chip.chosen ? "#FFFFFF" : UiStyle.text
                            font.family: UiStyle.fontFamily
                            font.pixelSize: 13
                        }
                        TapHandler { onTapped: root.menu.setClone(chip.index) }
                    }
                }
            }
            Row {
                spacing: 8
                ZTRectbut {
                    objectName: "hardbanBut"
                    type: "danger"
                    label: (Str.revision, Str.getBase("moder_hardban"))
                    coinVisible: false
                    onClicked: root.menu.hardban()
                }
                ZTRectbut {
                    objectName: "hardunbanBut"
                    label: (Str.revision, Str.getBase("moder_hardunban"))
                    coinVisible: false
                    onClicked: root.menu.hardunban()
                }
            }
        }
        Column {
            objectName: "superAdminBlock"
            width: parent.width
            spacing: 6
            visible: root.menu ? root.menu.superAdminBlock : false
            Text {
                objectName: "proLine"
                x: 12
                text: (Str.revision, Str.getBase("moder_pro_line", [root.menu ? root.menu.proLine : ""]))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            Row {
                x: 12
                spacing: 8
                Rectangle {
                    width: 80
                    height: 32
                    radius: 4
                    border.width: 1
                    border.color: "#c9ccd3"
                    TextInput {
                        id: proDays
                        objectName: "proDays"
                        anchors.fill: parent
                        anchors.margins: 6
                        verticalAlignment: TextInput.AlignVCenter
                        maximumLength: 4
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: root.menu ? root.menu.proDays : ""
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 14
                        onTextEdited: root.menu.proDays = proDays.text
                    }
                }
                ZTRectbut {
                    objectName: "grantProBut"
                    type: "primary"
                    label: (Str.revision, Str.getBase("moder_grant_pro"))
                    coinVisible: false
                    onClicked: root.menu.grantPro()
                }
            }
        }
    }
}
