import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// One user's news over the whole popup area: the news page, given the popup's own page.
ZTPopup {
    id: root
    readonly property var news: popup
    implicitWidth: 900
    implicitHeight: 600

    Loader {
        id: pageLoader
        objectName: "userNewsPage"
        anchors.fill: parent
    }
    // The page is given before it completes: it loads its user's feed on completion.
    onNewsChanged: if (news) pageLoader.setSource("qrc:/ZT/Programme/PageUserNews.qml", { page: news.pageUserNews })
    Component.onCompleted: if (news) pageLoader.setSource("qrc:/ZT/Programme/PageUserNews.qml", { page: news.pageUserNews })
}
