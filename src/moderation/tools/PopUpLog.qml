import QtQuick
import ZT.Layout.Popup
import ZT.Log

// A user's account activity, the whole popup white.
ZTPopup {
    id: root
    implicitWidth: 4000
    implicitHeight: 4000
    PageLogMoney {
        objectName: "accountLog"
        anchors.fill: parent
        page: root.popup ? root.popup.page : null
    }
}
