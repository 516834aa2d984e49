import QtQuick
import ZT.Layout.Popup
import ZT.Layout.User

// A titled user list with its filter; the opener fills it.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: 400
    UserListPane {
        anchors.fill: parent
        owner: root.popup
    }
}
