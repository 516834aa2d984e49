import QtQuick
import ZT.Ui

// A popup with a plain list of choices: a click on a row hides the popup, then hands the
// row's item to onSelect. Items are records with at least label.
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
    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        anchors.topMargin: 46
        anchors.margins: 8
        clip: true
        model: root.dataProvider
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            height: 40
            z: area.containsMouse ? 10000 : 0
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: -1
                color: area.containsMouse ? "#EEEEEE" : (row.index === root.currentIndex ? "#F3F6FA" : "#FFFFFF")
                border.color: area.containsMouse ? "#DDDDDD" : "#EDEEF0"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 14
                width: parent.width - 28
                text: row.modelData && row.modelData.label !== undefined ? String(row.modelData.label) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.choose(row.index)
            }
        }
        Component.onCompleted: Qt.callLater(() => list.positionViewAtIndex(root.currentIndex, ListView.Center))
    }
    Preloader { anchors.centerIn: list; showed: root.loading }
}
