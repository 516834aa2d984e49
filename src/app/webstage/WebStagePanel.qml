import QtQuick
import ZT.App
import ZT.Utils
import ZT.Ui.Buts
import ZT.WebStage

// The web stage: a band with the page's title and a close cross over the page itself.
Item {
    id: panel
    objectName: "webStagePanel"
    readonly property int bandHeight: 46

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    Loader {
        id: page
        objectName: "webStagePage"
        anchors.fill: parent
        anchors.topMargin: panel.bandHeight
        source: WebStagePanel.hasWebEngine ? "qrc:/ZT/WebStage/WebStageView.qml" : "qrc:/ZT/WebStage/WebStageFallback.qml"
    }

    Rectangle {
        id: band
        objectName: "webStageBand"
        width: parent.width
        height: panel.bandHeight
        color: "#2b2d33"
        Text {
            objectName: "webStageTitle"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: cross.left
            anchors.verticalCenter: parent.verticalCenter
            text: WebStagePanel.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#ffffff"
            font.family: "Roboto"
            font.pixelSize: 17
        }
        ButCross {
            id: cross
            objectName: "webStageClose"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            color: "#ffffff"
            colorOver: "#cfd3dc"
            onClicked: WebStagePanel.Close()
        }
    }
}
