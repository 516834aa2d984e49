import QtQuick
import ZT.Effects

// Petals falling over a box.
EffectFallItem {
    objectName: "ef_petals"
    kind: "petals"
}
