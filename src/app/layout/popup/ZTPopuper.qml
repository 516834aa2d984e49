import QtQuick
import ZT.App

// The popup layer: a backdrop and the shown popup, centred; the parked ones are not here.
Item {
    id: layer
    objectName: "popuperLayer"
    readonly property var manager: ZT.popuper
    readonly property var current: manager ? manager.currentPopup : null

    Component.onCompleted: if (manager) { manager.setLayerSize(width, height); manager.layerVisible = visible }
    onWidthChanged: if (manager) manager.setLayerSize(width, height)
    onHeightChanged: if (manager) manager.setLayerSize(width, height)
    onVisibleChanged: if (manager) manager.layerVisible = visible

    Rectangle {
        id: backdrop
        objectName: "popupBackdrop"
        anchors.fill: parent
        visible: layer.current !== null
        color: Qt.rgba(0.04, 0.05, 0.07, 0.62)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: layer.manager.backdropClick()
        }
    }

    Loader {
        id: view
        objectName: "popupView"
        readonly property var model: layer.current
        active: model !== null
        source: !model ? "" : model.component.toString() !== "" ? model.component : "qrc:/ZT/Layout/Popup/ZTPopup.qml"
        anchors.centerIn: parent
        width: !item ? 0 : model && model.fillsLayer ? layer.width
             : Math.min(item.implicitWidth, model && model.maxWidth > 0 ? model.maxWidth : layer.width)
        height: !item ? 0 : model && model.fillsLayer ? layer.height
              : Math.min(item.implicitHeight, model && model.maxHeight > 0 ? model.maxHeight : layer.height)
        onLoaded: item.popup = Qt.binding(function() { return view.model })
    }
}
