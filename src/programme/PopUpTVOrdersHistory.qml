pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// The orders history: per order the buyer, the service, its price, the date and the note;
// a row opens the service.
ZTPopup {
    id: root
    implicitWidth: 480
    implicitHeight: 460
    readonly property string viewState: popup ? popup.viewState : "loading"

    ListView {
        id: list
        objectName: "ordersList"
        anchors.fill: parent
        clip: true
        spacing: 6
        visible: root.viewState === "normal"
        model: root.popup ? root.popup.dataProvider : null
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            objectName: "orderRow_" + index
            width: ListView.view.width
            height: 64
            radius: 4
            color: area.containsMouse ? "#F3F6FA" : "#FFFFFF"
            border.color: UiStyle.rule
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.popup.rowClick(row.index)
            }
            Avatar {
                id: avatar
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                user: row.modelData.buyer
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 10
                anchors.right: side.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ZTUserNick { user: row.modelData.buyer }
                Text {
                    width: parent.width
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: row.modelData.note
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                    font.italic: true
                }
            }
            Column {
                id: side
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 13 }
                    Text {
                        text: String(row.modelData.price)
                        textFormat: Text.PlainText
                        color: UiStyle.text
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Bold
                    }
                }
                Text {
                    anchors.right: parent.right
                    text: row.modelData.dateString
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 11
                }
            }
        }
    }
    Text {
        objectName: "emptyLabel"
        anchors.centerIn: parent
        width: parent.width
        visible: root.viewState === "empty" || root.viewState === "error"
        text: (Str.revision, (root.viewState === "error" ? Str.getBase("tvservices_error") : Str.getBase("tvorders_empty")))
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
