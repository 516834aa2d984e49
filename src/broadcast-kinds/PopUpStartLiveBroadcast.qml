import QtQuick
import ZT.Layout.Popup

// Placeholder view; the broadcast kinds fill it.
ZTPopup {
    implicitWidth: 420
    implicitHeight: 320
}
