import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.Achievements

// A level reached: its icon, title and text, and the coins and fame it brought.
ZTPopup {
    id: root
    readonly property AchieveRendererData card: root.popup ? root.popup.achieve : null
    implicitWidth: 350
    implicitHeight: 250

    Column {
        width: parent.width
        spacing: 6
        Image {
            objectName: "newAchievIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            source: root.card ? root.card.popupPicture : ""
            sourceSize.width: 144
            sourceSize.height: 144
            fillMode: Image.PreserveAspectFit
        }
        Text {
            objectName: "newAchievTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, root.card ? root.card.getTitle(root.card.state, root.card.lvl) : "")
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            objectName: "newAchievText"
            x: 16
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, root.card ? root.card.getText(root.card.state, root.card.value) : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "newAchievReward"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, root.popup ? root.popup.rewardText : "")
            textFormat: Text.PlainText
            color: "#b97f00"
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
    }
}
