import QtQuick
import ZT.BroadcastKinds
import ZT.Ui
import ZT.Ui.Buts

// An HTML channel's box (DisplayBoxHTML): the host page draws its element over the box, 1
// pixel in at the sides, 36 at the top and 4 at the bottom; without a host page the box shows
// the channel in its own web view at that place.
Item {
    id: root
    objectName: "displayBoxHTML"
    property var box
    clip: true
    Component.onCompleted: {
        report()
        if (box)
            box.onStage = true
    }
    Component.onDestruction: if (box) box.onStage = false
    onXChanged: report()
    onYChanged: report()

    function report() {
        if (!box)
            return
        var p = root.mapToItem(null, 1, 36)
        box.setStagePoint(p.x, p.y)
    }

    Rectangle { anchors.fill: parent; color: "#000000" }
    MouseArea { anchors.fill: parent; onClicked: root.box.clicked() }
    Preloader {
        anchors.centerIn: parent
        color: "#ffffff"
        visible: root.box && root.box.notice === "" && !page.item
    }
    BoxNotice { box: root.box; anchors.centerIn: parent; width: root.width - 24 }
    Loader {
        id: page
        objectName: "localPage"
        x: 1
        y: 36
        width: Math.max(0, root.width - 2)
        height: Math.max(0, root.height - 40)
        active: root.box && root.box.localPage.toString() !== ""
        source: active ? "HtmlBoxPage.qml" : ""
        onLoaded: item.url = root.box.localPage
    }
    CameraOffBut {
        objectName: "cameraOff"
        x: 4
        y: 2
        visible: root.box && root.box.controls.indexOf("cameraOff") >= 0
        onClicked: root.box.onCameraOffClick()
    }
}
