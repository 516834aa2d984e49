import QtQuick
import QtQuick.Window
import QtWebEngine
import ZT.Shell

// The shell's window: the module's host slot, the web view over the whole stage with its
// close control, the loading screen, the spinner and the toast layer on top (the dialogs'
// stand-in).
Window {
    id: window
    required property App shell
    width: 1000
    height: 700
    visible: true
    color: "#1a0407"
    title: "zt-shell"

    Item {
        objectName: "hostSlot"
        anchors.fill: parent
    }
    Loader {
        id: web
        objectName: "webViewLoader"
        anchors.fill: parent
        // A new view for every "openProfile" after a close; the same one while it is open.
        active: window.shell.webShown
        visible: window.shell.webAttached
        onLoaded: item.shell = window.shell
        sourceComponent: Item {
            id: page
            property App shell
            onShellChanged: if (shell) view.url = shell.webUrl
            WebEngineView {
                id: view
                objectName: "shellWebView"
                anchors.fill: parent
                Connections {
                    target: page.shell
                    function onWebLoadRequested(address) {
                        if (view.url === address)
                            view.reload()
                        else
                            view.url = address
                    }
                }
                onNavigationRequested: function(request) {
                    if (request.isMainFrame && !page.shell.webNavigation(request.url))
                        request.action = WebEngineNavigationRequest.IgnoreRequest
                }
                onLoadingChanged: function(info) {
                    if (info.status === WebEngineView.LoadSucceededStatus)
                        page.shell.webLoadFinished(true)
                    else if (info.status === WebEngineView.LoadFailedStatus)
                        page.shell.webLoadFinished(false)
                }
            }
            // The shell's own close control: as the phone's BACK.
            Rectangle {
                objectName: "webClose"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                width: 40
                height: 40
                radius: 20
                color: "#cc202020"
                Repeater {
                    model: [45, -45]
                    Rectangle {
                        required property int modelData
                        anchors.centerIn: parent
                        width: 20
                        height: 3
                        radius: 1.5
                        color: "#ffffff"
                        rotation: modelData
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.shell.closeWebView()
                }
            }
        }
    }
    // Progress dialog 0: a spinner, not cancellable, in the light theme.
    Rectangle {
        objectName: "webSpinner"
        visible: window.shell.spinnerShown
        anchors.centerIn: parent
        width: 96
        height: 96
        radius: 12
        color: "#f4f4f4"
        border.color: "#d0d0d0"
        Item {
            anchors.centerIn: parent
            width: 48
            height: 48
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: window.shell.spinnerShown
            }
            Repeater {
                model: 8
                Rectangle {
                    required property int index
                    x: 24 + 18 * Math.cos(index * Math.PI / 4) - 4
                    y: 24 + 18 * Math.sin(index * Math.PI / 4) - 4
                    width: 8
                    height: 8
                    radius: 4
                    color: "#404040"
                    opacity: 0.2 + index * 0.1
                }
            }
        }
    }
    LoadingScreen {
        objectName: "loadingScreen"
        anchors.fill: parent
        visible: window.shell.loadingShown
        text: window.shell.loadingText
        fontFamily: window.shell.fontFamily
        bytesLoaded: window.shell.bytesLoaded
        bytesTotal: window.shell.bytesTotal
    }
    Rectangle {
        objectName: "toast"
        visible: window.shell.toast !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        width: Math.min(toastText.implicitWidth + 40, window.width - 32)
        height: toastText.implicitHeight + 24
        radius: height / 2
        color: "#e0303030"
        Text {
            id: toastText
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, window.width - 72)
            wrapMode: Text.WordWrap
            text: window.shell.toast
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: window.shell.fontFamily
            font.pixelSize: 16
        }
    }
}
