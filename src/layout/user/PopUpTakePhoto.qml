import QtQuick
import ZT.Layout.Popup
import ZT.Media
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The camera snapshot: the live preview, darkened outside the frame of the picture, and the
// take button. The sizes are the popup's; the view only places them.
ZTPopup {
    id: root
    readonly property var model: popup
    readonly property int previewW: model ? model.previewWidth : 0
    readonly property int previewH: model ? model.previewHeight : 0
    readonly property rect hole: model ? model.frame : Qt.rect(0, 0, 0, 0)
    implicitWidth: 300 + (model ? model.paddingLeft + model.paddingRight : 48)
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Item {
            id: holder
            objectName: "previewHolder"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            height: root.previewH > 0 ? root.previewH : 225
            Rectangle { anchors.fill: parent; color: "#1D1F24" }
            VideoFrameItem {
                id: preview
                objectName: "preview"
                width: root.previewW
                height: root.previewH
                visible: root.previewW > 0
                source: root.model ? root.model.camera : null
                fillMode: VideoFrameItem.Stretch
            }
            // The mask: black at 0.7 over the preview, with the frame left open.
            Item {
                objectName: "mask"
                anchors.fill: preview
                visible: preview.visible
                Rectangle { objectName: "maskTop"; x: 0; y: 0; width: parent.width; height: root.hole.y; color: "#000000"; opacity: 0.7 }
                Rectangle {
                    objectName: "maskBottom"
                    x: 0
                    y: root.hole.y + root.hole.height
                    width: parent.width
                    height: parent.height - y
                    color: "#000000"
                    opacity: 0.7
                }
                Rectangle { objectName: "maskLeft"; x: 0; y: root.hole.y; width: root.hole.x; height: root.hole.height; color: "#000000"; opacity: 0.7 }
                Rectangle {
                    objectName: "maskRight"
                    x: root.hole.x + root.hole.width
                    y: root.hole.y
                    width: parent.width - x
                    height: root.hole.height
                    color: "#000000"
                    opacity: 0.7
                }
            }
            Preloader { anchors.centerIn: parent; color: "#FFFFFF"; showed: root.previewW <= 0 }
        }
        ZTRectbut {
            objectName: "takeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            enabled: root.previewW > 0
            label: (Str.revision, Str.getBase("take_photo"))
            onClicked: root.model.take()
        }
    }
}
