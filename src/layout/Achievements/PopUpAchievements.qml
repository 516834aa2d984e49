import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.Achievements

// A user's achievements: every level reached and the ones in progress, scrolled to the card
// it was opened from.
ZTPopup {
    id: root
    implicitWidth: 460
    implicitHeight: 500

    Text {
        id: heading
        objectName: "heading"
        width: parent.width
        text: (Str.revision, Str.getBase("achievements_title"))
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 17
        font.bold: true
    }
    AchievementsList {
        objectName: "popupList"
        anchors.top: heading.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        width: parent.width
        user: root.popup ? root.popup.user : null
        showDescriptions: true
        showAllAchivs: true
        rollTo: root.popup ? root.popup.rollTo : null
    }
}
