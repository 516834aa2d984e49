import QtQuick
import ZT.Ui

// A list of choices in a popup's frame, for embedding in a view (the popup manager's form
// is PopUpList of ZT.Ui.Popups): a click on a row hides it, then hands the row's item to
// onSelect. Items are records with at least label.
Rectangle {
    id: root
    signal select(var item)
    signal hidden()
    property string title
    property var dataProvider: []
    property int currentIndex: 0
    property bool loading: false
    readonly property alias list: list
    width: 260
    height: 400
    color: "#FBFBFB"
    radius: 4
    border.color: "#D5D8DC"

    function hide() {
        visible = false
        hidden()
    }
    function choose(index) {
        const item = dataProvider[index]
        hide()
        select(item)
    }

    Text {
        id: heading
        x: 16
        y: 14
        width: root.width - 32
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 16
        font.weight: Font.Medium
    }
    ChoiceList {
        id: list
        objectName: "list"
        anchors.fill: parent
        anchors.topMargin: 46
        anchors.margins: 8
        model: root.dataProvider
        currentIndex: root.currentIndex
        onChosen: index => root.choose(index)
    }
    Preloader { anchors.centerIn: list; showed: root.loading }
}
