import QtQuick
import ZT.Layout.Popup
import ZT.Legions.Pages

// The notice that a user left a legion.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: notice.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    LegionNotice {
        id: notice
        objectName: "legionNotice"
        width: parent.width
        notice: root.popup
        joined: false
    }
}
