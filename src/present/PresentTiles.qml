pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import ZT.Present

// The tile area of one shop tab: the tab's ZTPresentBuyModel list as ZTPresentItem tiles; a
// tile's click opens the send popup through the shop. The wheel scrolls ten steps at a time.
GridView {
    id: grid
    property var list: null
    property var shop: null // the PopUpPresent
    clip: true
    cellWidth: 152
    cellHeight: 170
    model: list
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    delegate: ZTPresentItem {
        required property var object
        item: object
        shop: grid.shop
        onClicked: slot => grid.shop.openSend(slot)
    }
    WheelHandler {
        onWheel: event => grid.flick(0, event.angleDelta.y * 10 * 4)
    }
}
