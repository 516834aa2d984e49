import QtQuick
import ZT.Layout.Popup

// Placeholder view; the coin shop fills it.
ZTPopup {
    implicitWidth: 520
    implicitHeight: 400
}
