import QtQuick
import ZT.Ui
import ZT.Utils

// The search tab: opens a new user search.
TabBlack {
    fadesWhenDisabled: false
    implicitWidth: caption.implicitWidth + 28
    onClicked: UiKit.openPopup("PopUpSearch")
    Text {
        id: caption
        anchors.centerIn: parent
        text: Str.revision >= 0 ? Str.getBase("ui_search") : ""
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        font.weight: Font.Medium
    }
}
