import QtQuick
import ZT.App

// The application's stage: the screen of the application state, laid out at the design size
// and scaled by the density class. The desktop window holds it; inside the mobile shell it is
// the module's root, placed in the shell's host slot.
Item {
    id: stage
    objectName: "ztStage"

    Item {
        id: content
        readonly property real scaleFactor: ZT.connectLayout.scaleFactor // qmllint disable type
        width: stage.width / scaleFactor
        height: stage.height / scaleFactor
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

        // The pet menu's overlay, over the main layout and under the popups.
        Loader {
            objectName: "menuLayer"
            anchors.fill: parent
            visible: content.appState === "normal"
            source: ZT.viewSource("qrc:/ZT/Layout/MenuShowerLayer.qml", "")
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
