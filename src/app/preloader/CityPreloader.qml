import QtQuick
import ZT.App
import ZT.Utils
import ZT.Ui.Buts
import ZT.Preloader

// Holds the screen until the texts and the application are ready; offers a retry when the
// texts cannot be fetched.
Item {
    id: root
    objectName: "cityPreloader"
    visible: !CityPreloader.complete
    Component.onCompleted: { CityPreloader.start(); Qt.callLater(CityPreloader.initComplete) } // qmllint disable type

    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

    Kite7Preloader {
        id: graphic
        anchors.fill: parent
        scaleFactor: ZT.connectLayout.scaleFactor // qmllint disable type
        bytesLoaded: CityPreloader.bytesLoaded
        bytesTotal: CityPreloader.bytesTotal
        text: (Str.revision, CityPreloader.statusText)
    }
    Row {
        objectName: "preloaderRetry"
        visible: CityPreloader.failed
        anchors.horizontalCenter: parent.horizontalCenter
        y: graphic.logic.textY + 40 * graphic.logic.scaleFactor
        spacing: 12
        ZTRectbut {
            objectName: "retryButton"
            type: "warning"
            label: (Str.revision, Str.getBase("retry"))
            onClicked: CityPreloader.retry()
        }
        ZTRectbut {
            objectName: "continueButton"
            type: "default"
            label: (Str.revision, Str.getBase("continue_anyway"))
            onClicked: CityPreloader.continueAnyway()
        }
    }
}
