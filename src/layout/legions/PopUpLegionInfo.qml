import QtQuick
import ZT.Layout.Popup
import ZT.Legions

// The card of a legion that is not mine.
ZTPopup {
    id: root
    implicitWidth: 480
    implicitHeight: view.implicitHeight + 80
    LegionCardView {
        id: view
        objectName: "infoCard"
        width: parent.width
        card: root.popup ? root.popup.card : null
    }
}
