pragma ComponentBehavior: Bound

import QtQuick
import ZT.Effects
import ZT.Layout.Popup

// The enchantments that may be cast on the popup's user, cheapest first.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: grid.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Flow {
        id: grid
        objectName: "meEffects"
        width: parent.width
        spacing: 8
        Repeater {
            model: root.popup ? root.popup.meEffects : null
            EffectItem {
                required property EffectSlot object
                effect: object
                user: root.popup ? root.popup.user : null
                onChosen: root.popup.choose(object)
            }
        }
    }
}
