pragma ComponentBehavior: Bound

import QtQuick
import ZT.Layout.Popup
import ZT.Layout.User

// The candidates in one row of tiles.
ZTPopup {
    id: root
    implicitWidth: Math.max(200, tiles.implicitWidth + (popup ? popup.paddingLeft + popup.paddingRight : 48))
    implicitHeight: tiles.implicitHeight + 76
    Row {
        id: tiles
        spacing: 12
        Repeater {
            model: root.popup ? root.popup.tiles : null
            SelectUserItem {
                required property QtObject object
                user: object
                previewSource: root.popup ? root.popup.previewOf(object) : ""
                onPicked: root.popup.select(object)
            }
        }
    }
}
