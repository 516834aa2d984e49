import QtQuick
import QtWebEngine

// The hosted player's page in its own web view: only the player's address (https, and any
// page of the same origin; frames inside it also from the hosting's configured origins), no windows, no plugins, no storage beyond the run, no device
// access, no pointer input. The page reaches the client only through the host's web channel,
// which publishes the player channel alone (the player's events in, its operations out),
// wired by the client's glue script. Set `host` (the box or the replay player), then
// `address`; the page loads once both are there.
WebEngineView {
    id: view
    objectName: "youtubePage"
    property var host
    property url address
    property bool started: false
    backgroundColor: "#000000"
    enabled: false
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.javascriptCanPaste: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
    settings.pluginsEnabled: false
    settings.localStorageEnabled: false
    settings.autoLoadIconsForPage: false
    settings.playbackRequiresUserGesture: false
    settings.screenCaptureEnabled: false
    settings.webRTCPublicInterfacesOnly: true
    settings.focusOnNavigationEnabled: false
    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    function start() {
        if (started || !host || !host.webChannel || ("" + address) === "")
            return
        started = true
        view.webChannel = host.webChannel
        var lib = WebEngine.script()
        lib.name = "qwebchannel"
        lib.sourceUrl = "qrc:/qtwebchannel/qwebchannel.js"
        lib.injectionPoint = WebEngineScript.DocumentReady
        lib.worldId = WebEngineScript.MainWorld
        userScripts.insert(lib)
        var glue = WebEngine.script()
        glue.name = "playerglue"
        glue.sourceUrl = "qrc:/ZT/BroadcastKinds/youtube-glue.js"
        glue.injectionPoint = WebEngineScript.DocumentReady
        glue.worldId = WebEngineScript.MainWorld
        userScripts.insert(glue)
        url = address
    }
    onHostChanged: start()
    onAddressChanged: start()

    onNavigationRequested: function(request) {
        if (!view.host || !view.host.allowsNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    onNewWindowRequested: function(request) {}
    onCertificateError: function(error) {
        if (view.host && view.host.trustsCertificate(error))
            error.acceptCertificate()
        else
            error.rejectCertificate()
    }
    onFeaturePermissionRequested: function(origin, feature) {
        view.grantFeaturePermission(origin, feature, false)
    }
    onFileDialogRequested: function(request) { request.accepted = true; request.dialogReject() }
    onContextMenuRequested: function(request) { request.accepted = true }
}
