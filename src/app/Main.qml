import QtQuick
import QtQuick.Window
import ZT.App

// The root window: the screen of the application state. Each screen is the layout's own
// view when its module provides it, else a plain placeholder.
Window {
    id: root
    objectName: "ztRoot"
    width: 1000
    height: 700
    visible: true
    color: "#20232a"
    title: "zt-client"

    AppStage {
        anchors.fill: parent
    }
}
