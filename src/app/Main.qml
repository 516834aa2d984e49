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

    // The application is laid out at the design size and scaled by the density class.
    Item {
        id: content
        readonly property real scaleFactor: ZT.connectLayout.scaleFactor // qmllint disable type
        width: root.width / scaleFactor
        height: root.height / scaleFactor
        scale: scaleFactor
        transformOrigin: Item.TopLeft

        readonly property string appState: ZT.currentState

        Loader {
            id: connectScreen
            objectName: "connectScreen"
            anchors.fill: parent
            active: content.appState === "connect"
            source: ZT.viewSource("qrc:/ZT/Layout/ZTLayoutConnect.qml", "qrc:/ZT/App/DefaultConnect.qml")
        }

        Loader {
            id: mainLayout
            objectName: "mainLayout"
            anchors.fill: parent
            visible: content.appState === "normal"
            source: ZT.viewSource("qrc:/ZT/Layout/ZTLayout.qml", "qrc:/ZT/App/DefaultLayout.qml")
        }

        Loader {
            objectName: "selectScreen"
            anchors.fill: parent
            active: content.appState === "select"
            source: ZT.viewSource("qrc:/ZT/Layout/SelectServer.qml", "qrc:/ZT/App/DefaultSelect.qml")
        }

        Loader {
            objectName: "webStage"
            anchors.fill: parent
            active: content.appState === "web_stage"
            source: ZT.viewSource("qrc:/ZT/Layout/WebStagePanel.qml", "qrc:/ZT/App/DefaultWebStage.qml")
        }

        Loader {
            objectName: "popupLayer"
            anchors.fill: parent
            source: ZT.viewSource("qrc:/ZT/Layout/Popup/ZTPopuper.qml", "")
        }

        // Holds the screen until the texts and the application are ready.
        Loader {
            objectName: "preloader"
            anchors.fill: parent
            source: ZT.viewSource("qrc:/ZT/Preloader/CityPreloader.qml", "")
        }
    }
}
