import QtQuick
import ZT.Ui
import ZT.Utils

// One owned present of the page: its picture fitted into 100 x 100, its title, and the
// place or take-out button (a present is placed while its x is a number).
Item {
    id: root
    property var presentData: null
    property var page: null
    readonly property var slot: presentData ? presentData.slot : null
    width: 144
    height: 157
    state: hover.hovered ? "over" : "normal"
    states: [State { name: "normal" }, State { name: "over" }]

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.leftMargin: 2
        radius: 6
        color: "#22000000"
    }
    Rectangle {
        anchors.fill: parent
        anchors.rightMargin: 2
        anchors.bottomMargin: 2
        radius: 6
        color: root.state === "over" ? "#f7f8fa" : "#ffffff"
        border.width: 1
        border.color: UiStyle.rule
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

    Item {
        id: pictureArea
        x: 20
        y: 8
        width: 100
        height: 100
        Image {
            id: picture
            objectName: "picture"
            anchors.centerIn: parent
            readonly property size fitted: root.page ? root.page.fitSize(implicitWidth, implicitHeight) : Qt.size(100, 100)
            width: fitted.width
            height: fitted.height
            source: root.slot ? root.slot.iconSource : ""
        }
        TapHandler { onTapped: root.page.openEditor(root.presentData) }
    }
    Text {
        objectName: "presentItemTitle"
        x: 8
        y: 110
        width: parent.width - 16
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: root.slot ? root.slot.title : ""
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
        color: UiStyle.text
    }
    Link {
        objectName: "placeBut"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 130
        visible: root.presentData ? !root.presentData.placed : false
        text: (Str.revision, Str.getBase("my_present_place"))
        onClicked: root.page.place(root.presentData)
    }
    Link {
        objectName: "takeOutBut"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 130
        visible: root.presentData ? root.presentData.placed : false
        text: (Str.revision, Str.getBase("my_present_take_out"))
        onClicked: root.page.takeOut(root.presentData)
    }
}
