pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Ui.Buts
import ZT.Present

// The own presents page: the tabs "presents" and "in_room", the counter of placed presents
// against the limit, the list of presents (newest first) and a button to the shop.
Item {
    id: root
    objectName: "myPresents"
    property var page: null
    readonly property string selected: page && page.bar ? page.bar.selected : "presents"

    TabLineBar {
        id: bar
        objectName: "bar"
        x: 16
        y: 52
        height: 52
        barState: root.page ? root.page.bar : null
        tabs: [{id: "presents", text: (Str.revision, Str.getBase("my_presents_tab_presents"))},
               {id: "in_room", text: (Str.revision, Str.getBase("my_presents_tab_in_room"))}]
    }
    ButtonFlat {
        objectName: "giveBut"
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: 68
        text: (Str.revision, Str.getBase("my_presents_give"))
        onClicked: root.page.openShop()
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: 104
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        Rectangle {
            id: infoPanel
            objectName: "infoPanel"
            visible: root.selected !== "presents"
            width: parent.width
            height: 44
            radius: 4
            color: "#f3f4f6"
            Text {
                objectName: "presentCount"
                anchors.fill: parent
                anchors.margins: 10
                verticalAlignment: Text.AlignVCenter
                text: (Str.revision, Str.getBase("my_presents_info", [root.page ? root.page.presentCount : ""]))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: UiStyle.text
            }
        }

        Preloader {
            objectName: "loading"
            anchors.centerIn: parent
            visible: root.page ? root.page.viewState === "loading" : true
        }
        Text {
            objectName: "empty"
            anchors.centerIn: parent
            visible: root.page ? root.page.viewState === "empty" : false
            text: (Str.revision, Str.getBase("my_presents_empty"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            color: UiStyle.textMuted
        }

        GridView {
            id: grid
            objectName: "tile"
            visible: root.page ? root.page.viewState === "normal" : false
            y: root.page ? root.page.listTop : 0
            width: parent.width
            height: parent.height - y
            clip: true
            cellWidth: 152
            cellHeight: 165
            flickDeceleration: 1500
            model: root.page ? root.page.tile : null
            delegate: MyPresentItem {
                id: item
                required property var object
                presentData: item.object
                page: root.page
            }
            WheelHandler {
                onWheel: (event) => grid.flick(0, event.angleDelta.y * 10)
            }
        }
    }
}
