import QtQuick
import ZT.Ui.Buts
import ZT.Chat.Panel

// The lock of the room shown, in its colour; the choice or the notice is the logic's.
ButFontello {
    id: root
    readonly property ButLockLogic logic: ButLockLogic {}
    width: 32
    height: 32
    type: "default"
    icon: "\ue807"
    iconSize: 18
    iconColor: logic.colorName
    onClicked: logic.click()
}
