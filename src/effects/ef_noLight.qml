import QtQuick
import ZT.Ui

// The noLight clip over a box: its packed clip, played from its first frame.
PictureItem {
    objectName: "ef_noLight"
    source: "ef_noLight"
    fromStart: true
    once: false
}
