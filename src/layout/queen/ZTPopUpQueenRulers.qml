import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// The election rules.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: rules.implicitHeight + 90
    Text {
        id: rules
        objectName: "rulesText"
        width: parent.width
        text: (Str.revision, Str.getBase("election_rules_text"))
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 13
        lineHeight: 1.2
    }
}
