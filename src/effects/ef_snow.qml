import QtQuick
import ZT.Effects

// A snowball thrown at a box.
EffectSnowballItem {
    objectName: "ef_snow"
}
