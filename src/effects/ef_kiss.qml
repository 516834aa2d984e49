import QtQuick
import ZT.Ui

// The kiss clip over a box: its packed clip, played from its first frame.
PictureItem {
    objectName: "ef_kiss"
    source: "ef_kiss"
    fromStart: true
    once: false
}
