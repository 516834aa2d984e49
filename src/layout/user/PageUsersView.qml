import QtQuick
import ZT.Layout.User

// A user page of the own profile (friends, subscriptions, fans) as the popup loads it.
Item {
    id: root
    property var page: null
    BoxUsers {
        anchors.fill: parent
        anchors.margins: 16
        // Below the popup's close button.
        anchors.topMargin: 52
        box: root.page
    }
}
