import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts

// One kind to feed straight from the shop: its picture and the button with its price; the
// button takes no clicks while its feed is pending.
Item {
    id: root
    property var item: null
    property bool pending: false
    signal feed()
    readonly property var slot: item ? item.slot : null
    width: 140
    height: 150

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    Image {
        objectName: "feedShopPicture"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 90
        height: 90
        fillMode: Image.PreserveAspectFit
        source: root.slot ? root.slot.iconSource : ""
    }
    ZTRectbut {
        objectName: "feedShopBut"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 104
        enabled: !root.pending
        opacity: enabled ? 1 : 0.5
        label: (Str.revision, Str.getBase("pet_feed"))
        price: root.slot ? String(root.slot.price) : ""
        onClicked: root.feed()
    }
}
