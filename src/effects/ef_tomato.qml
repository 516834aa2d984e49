import QtQuick
import ZT.Ui

// The tomato clip over a box: its packed clip, played from its first frame.
PictureItem {
    objectName: "ef_tomato"
    source: "ef_tomato"
    fromStart: true
    once: true
}
