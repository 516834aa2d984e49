import QtQuick
import ZT.Utils
import ZT.Ui.Buts
import ZT.WebStage

// Without an embedded web view: the page's address and a way to open it in the browser.
Item {
    objectName: "webStageFallback"
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 560)
        spacing: 16
        Text {
            width: parent.width
            text: WebStagePanel.url.toString() // qmllint disable type
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.pixelSize: 14
            color: "#44474f"
        }
        ZTRectbut {
            objectName: "openInBrowser"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("web_stage_open_in_browser"))
            onClicked: WebStagePanel.openInBrowser()
        }
    }
}
