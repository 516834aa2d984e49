import QtQuick
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// The settings menu: one column of rectangle buttons, each calling its entry's action.
ZTPopup {
    id: root
    implicitWidth: Math.max(popup ? popup.minWidth : 180, column.implicitWidth) + (popup ? popup.paddingLeft + popup.paddingRight : 48)
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 6
        readonly property int r: Str.revision

        ZTRectbut { objectName: "loginBut"; width: parent.width; type: "success"
            label: (column.r, root.popup ? root.popup.loginText : ""); onClicked: root.popup.loginClick() }
        ZTRectbut { objectName: "languageBut"; width: parent.width
            label: (column.r, Str.getBase("settings_language")); onClicked: root.popup.languageClick() }
        ZTRectbut { objectName: "soundsBut"; width: parent.width
            label: (column.r, Str.getBase(root.popup && root.popup.soundsEnabled ? "settings_sounds_on" : "settings_sounds_off"))
            onClicked: root.popup.soundsClick() }
        ZTRectbut { objectName: "instanceBut"; width: parent.width
            label: (column.r, Str.getBase("settings_server")); onClicked: root.popup.instanceClick() }
        ZTRectbut { objectName: "adminBut"; width: parent.width; visible: false
            label: (column.r, Str.getBase("settings_admin")); onClicked: root.popup.showAdminka() }
        ZTRectbut { objectName: "searchBut"; width: parent.width
            label: (column.r, Str.getBase("settings_search")); onClicked: root.popup.searchClick() }
        ZTRectbut { objectName: "blackMarketBut"; width: parent.width
            label: (column.r, Str.getBase("settings_black_market")); onClicked: root.popup.blackMarketClick() }
        ZTRectbut { objectName: "communityBut"; width: parent.width; visible: root.popup ? root.popup.communityShown : false
            label: (column.r, Str.getBase("settings_community")); onClicked: root.popup.communityClick() }
        ZTRectbut { objectName: "rulesBut"; width: parent.width
            label: (column.r, Str.getBase("settings_rules")); onClicked: root.popup.rulesClick() }
        ZTRectbut { objectName: "policeBut"; width: parent.width
            label: (column.r, Str.getBase("settings_police")); onClicked: root.popup.policeClick() }
        ZTRectbut { objectName: "supportBut"; width: parent.width
            label: (column.r, Str.getBase("settings_support")); onClicked: root.popup.supportClick() }
    }
}
