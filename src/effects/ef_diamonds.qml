import QtQuick
import ZT.Effects

// Diamonds falling over a box.
EffectFallItem {
    objectName: "ef_diamonds"
    kind: "diamonds"
}
