import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup

// The kind choice over another user's room: the panel with the room's broadcast as parent.
ZTPopup {
    id: root
    implicitWidth: 600
    implicitHeight: view.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    ControlPanelView {
        id: view
        width: parent.width
        panel: root.popup ? root.popup.panel : null
    }
}
