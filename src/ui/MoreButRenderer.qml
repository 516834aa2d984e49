import QtQuick
import ZT.Ui
import ZT.Utils

// The last row of a paged list: a more link that calls the row's item (the load function),
// and, once the next page has come, the divider between pages.
Item {
    id: root
    required property var modelData
    property alias rowState: logic.state
    property alias page: logic.page
    property string label: Str.revision >= 0 ? Str.getBase("ui_page", [logic.page]) : ""
    property string moreText: Str.revision >= 0 ? Str.getBase("ui_more") : ""
    property string loadingText: Str.revision >= 0 ? Str.getBase("ui_loading") : ""
    readonly property alias logic: logic
    width: ListView.view ? ListView.view.width : 300
    height: 40
    onModelDataChanged: logic.dataChanged()

    MoreRowLogic { id: logic }

    Link {
        id: moreBut
        objectName: "moreBut"
        visible: logic.state !== "page"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        text: logic.state === "loading" ? root.loadingText : root.moreText
        readonly property string styleName: logic.state === "loading" ? "buttonFlatGray" : "buttonBlue"
        color: logic.state === "loading" ? UiStyle.linkMuted : UiStyle.link
        font.weight: Font.Medium
        interactive: logic.state === "normal"
        onClicked: logic.click(root.modelData)
    }
    Delimetr { anchors.bottom: parent.bottom; width: root.width }
    Text {
        objectName: "pageLabel"
        visible: logic.state === "page"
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
