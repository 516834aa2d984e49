import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's casino settings: the jackpot and the end of the game.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Image {
            objectName: "casinoPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/zt/games/casino.png"
            width: 48
            height: 48
        }
        Text {
            objectName: "casinoSettingsTitle"
            width: parent.width
            text: (Str.revision, Str.getBase("casino_settings_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Text {
            objectName: "casinoSettingsText"
            width: parent.width
            text: (Str.revision, Str.getBase("casino_settings_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: "#2b2d33"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            ZTRectbut {
                objectName: "buyJackpot"
                type: "success"
                label: (Str.revision, Str.getBase("buy_jackpot"))
                onClicked: root.model.buyJackpot()
            }
            ZTRectbut {
                objectName: "endGame"
                label: (Str.revision, Str.getBase("end_game"))
                onClicked: root.model.endGame()
            }
        }
    }
}
