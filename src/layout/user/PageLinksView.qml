import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.User

// The own links page as the popup loads it: the popup's logic object keeps what was typed
// and sends it when the page goes.
Item {
    id: root
    property var page: null
    Text {
        id: head
        x: 24
        y: 20
        text: (Str.revision, Str.getBase("me_info_edit_links"))
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
    }
    PageEditSocialLinks {
        x: 24
        y: head.y + head.height + 16
        width: parent.width - 48
        logic: root.page
    }
}
