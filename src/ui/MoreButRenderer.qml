import QtQuick
import ZT.Ui
import ZT.Utils

// The more row of a paged list, bound to its page loader (`modelData`): a more link while
// "normal", greyed while "loading", the divider above page `page` once that page has come,
// and a link that asks again after "error".
Item {
    id: root
    required property var modelData
    readonly property string rowState: root.modelData ? root.modelData.state : "normal"
    readonly property int page: root.modelData ? root.modelData.page : 0
    property string label: Str.revision >= 0 ? Str.getBase("ui_page", [root.page]) : ""
    property string moreText: Str.revision >= 0 ? Str.getBase("ui_more") : ""
    property string loadingText: Str.revision >= 0 ? Str.getBase("ui_loading") : ""
    property string errorText: Str.revision >= 0 ? Str.getBase("ui_more_error") : ""
    width: ListView.view ? ListView.view.width : 300
    height: 40

    Link {
        id: moreBut
        objectName: "moreBut"
        visible: root.rowState !== "page"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        text: root.rowState === "loading" ? root.loadingText
                                          : (root.rowState === "error" ? root.errorText : root.moreText)
        readonly property string styleName: root.rowState === "loading" ? "buttonFlatGray" : "buttonBlue"
        color: root.rowState === "loading" ? UiStyle.linkMuted : UiStyle.link
        font.weight: Font.Medium
        interactive: root.rowState === "normal" || root.rowState === "error"
        onClicked: if (root.modelData) root.modelData.load()
    }
    Delimetr { anchors.bottom: parent.bottom; width: root.width }
    Text {
        objectName: "pageLabel"
        visible: root.rowState === "page"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        text: root.label
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 11
    }
}
