import QtQuick
import QtWebEngine
import ZT.WebStage

WebEngineView {
    objectName: "webStageView"
    url: WebStagePanel.url
}
