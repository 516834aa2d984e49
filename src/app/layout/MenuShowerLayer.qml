import QtQuick
import ZT.Layout

// The top overlay over the main layout: the open pet menu (ZTMenuShower.currentPetMenu) at
// the pointer where it was opened, closed as soon as the pointer leaves it. Only the menu
// takes the pointer; the rest of the layer lets everything through.
Item {
    id: layer
    objectName: "menuShowerLayer"

    Loader {
        id: menuView
        objectName: "petMenuView"
        active: ZTMenuShower.currentPetMenu !== null
        source: ZTMenuShower.currentPetMenuView
        onLoaded: {
            item.menu = ZTMenuShower.currentPetMenu // qmllint disable type
            layer.place()
        }
        onHeightChanged: if (item) layer.place()

        HoverHandler {
            id: hover
            onHoveredChanged: if (!hovered && menuView.item) ZTMenuShower.pointerLeft()
        }
    }

    function place() {
        const at = layer.mapFromItem(null, ZTMenuShower.pointerX, ZTMenuShower.pointerY)
        const menu = ZTMenuShower.currentPetMenu
        if (!menu || !menuView.item)
            return
        const p = menu.place(at.x, at.y, menuView.width, menuView.height, layer.width, layer.height) // qmllint disable type
        menuView.x = p.x
        menuView.y = p.y
    }
}
