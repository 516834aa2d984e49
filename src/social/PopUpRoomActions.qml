pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The actions on the room owner: his picture and nick, then share, tips, game and join.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var user: popup ? popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            user: root.user
        }
        ZTUserNick {
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.user
            fontSize: 15
        }
        Repeater {
            model: (Str.revision, [{ t: Str.getBase("room_action_share"), f: "shareClick" },
                                   { t: Str.getBase("send_tips"), f: "tipsClick" }]
                                  .concat(root.popup && root.popup.gamesAvailable
                                          ? [{ t: Str.getBase("room_action_game"), f: "gameClick" }] : [])
                                  .concat([{ t: Str.getBase("room_action_join"), f: "joinClick" }]))
            delegate: ZTRectbut {
                required property var modelData
                objectName: modelData.f
                // Not anchored: a delegate the model's change retires has no parent any more.
                x: (column.width - width) / 2
                width: 220
                label: modelData.t
                onClicked: root.popup[modelData.f]()
            }
        }
    }
}
