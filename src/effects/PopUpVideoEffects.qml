pragma ComponentBehavior: Bound

import QtQuick
import ZT.Utils
import ZT.Payment
import ZT.Layout.Popup

// The six video effects for the popup's user, as shop tiles with their prices for him.
ZTPopup {
    id: root
    implicitWidth: 3 * 180 + 2 * 12 + 48
    implicitHeight: tiles.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Grid {
        id: tiles
        objectName: "videoEffectTiles"
        anchors.horizontalCenter: parent.horizontalCenter
        columns: 3
        spacing: 12
        Repeater {
            model: root.popup ? root.popup.names : []
            ZTBuyCoinsItem {
                required property string modelData
                objectName: "tile_" + modelData
                state: modelData
                coinsAmount: (Str.revision, Str.getBase("effect_name_" + modelData))
                price: root.popup ? String((root.popup.user, root.popup.priceOf(modelData))) : ""
                onClicked: root.popup.choose(modelData)
            }
        }
    }
}
