pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.User

// The own profile: the menu bar on the left, the page of the chosen entry right of it. The
// page object is the popup's; its view is loaded with it and goes when the page goes.
ZTPopup {
    id: root
    readonly property var me: popup
    implicitWidth: 840
    implicitHeight: 500
    // Narrow screens get the bar's short form.
    onWidthChanged: if (root.me) root.me.bar.form = width < 700 ? "short" : "full"

    BarMeUserInfoView {
        id: bar
        objectName: "bar"
        width: root.me ? root.me.bar.barWidth : 170
        height: parent.height
        bar: root.me ? root.me.bar : null
        currentPage: root.me ? root.me.currentPage : ""
        onSelected: name => root.me.select(name)
    }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        x: bar.width
        width: parent.width - bar.width
        height: parent.height
        // The page is given before its view completes: it may load on completion.
        function reload() {
            if (root.me && root.me.hasPageView)
                pageLoader.setSource(root.me.pageComponent, { page: root.me.page })
            else
                pageLoader.source = ""
        }
        Connections {
            target: root.me
            function onPageChanged() { pageLoader.reload() }
        }
        Component.onCompleted: pageLoader.reload()
    }
    onMeChanged: pageLoader.reload()
}
