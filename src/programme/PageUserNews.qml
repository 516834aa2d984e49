pragma ComponentBehavior: Bound

import QtQuick
import ZT.App
import ZT.Ui
import ZT.Utils
import ZT.Programme

// The news feed (the main layout's slot "pageUserNews", or a user's news popup): cards in
// columns 280 wide, placed by the page's masonry.
Rectangle {
    id: root
    objectName: "pageUserNews"
    property string kind: "pageUserNews"
    property string caption
    property var page: ZT.ztlayout ? ZT.ztlayout.pageUserNews : null // qmllint disable type
    readonly property string viewState: page ? page.viewState : "loading"
    property var places: ({ x: [], y: [], height: 12 })
    color: "#EEF0F3"

    function relayout() {
        if (!root.page)
            return
        let heights = new Array(cards.count)
        for (let i = 0; i < cards.count; ++i) {
            const c = cards.itemAt(i)
            heights[i] = c ? c.implicitHeight : 0
        }
        root.places = root.page.masonry(flick.width, heights)
    }

    Component.onCompleted: if (page) page.showed()
    Component.onDestruction: if (page) page.hidden()

    Flickable {
        id: flick
        objectName: "newsFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.places.height
        clip: true
        visible: root.viewState === "normal"
        onWidthChanged: root.relayout()
        Repeater {
            id: cards
            model: root.page ? root.page.newsCollection : null
            onCountChanged: Qt.callLater(root.relayout) // qmllint disable type
            delegate: NewsCard {
                required property var modelData
                required property int index
                objectName: "newsCard_" + index
                item: modelData
                x: root.places.x[index] !== undefined ? root.places.x[index] : 0
                y: root.places.y[index] !== undefined ? root.places.y[index] : 0
                height: implicitHeight
                onClicked: root.page.cardClick(index)
            }
        }
    }
    Text {
        objectName: "emptyLabel"
        anchors.centerIn: parent
        width: parent.width - 60
        visible: root.viewState === "empty" || root.viewState === "emptyPersonal" || root.viewState === "error"
        text: (Str.revision, root.viewState === "error" ? Str.getBase("news_error")
                             : root.viewState === "emptyPersonal" ? Str.getBase("news_empty_personal") : Str.getBase("news_empty"))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
    }
    Preloader {
        objectName: "spinner"
        anchors.centerIn: parent
        showed: root.viewState === "loading"
    }
}
