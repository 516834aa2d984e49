import QtQuick
import QtWebEngine

// The HTML channel in the client's own web view, where no host page draws it.
WebEngineView {
    objectName: "htmlBoxPage"
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
}
