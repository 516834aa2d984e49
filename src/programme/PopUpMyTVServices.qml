pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Programme

// The own paid services: a row edits its service; below, adding one and the orders history.
ZTPopup {
    id: root
    implicitWidth: 440
    implicitHeight: 440
    readonly property string viewState: popup ? popup.viewState : "loading"
    readonly property int rows: popup ? popup.dataProvider.count : 0

    ListView {
        id: list
        objectName: "servicesList"
        anchors.top: parent.top
        anchors.bottom: bar.top
        anchors.bottomMargin: 14
        width: parent.width
        clip: true
        spacing: 6
        visible: root.viewState === "normal"
        model: root.popup ? root.popup.dataProvider : null
        delegate: TVServiceRow {
            required property var modelData
            required property int index
            objectName: "serviceRow_" + index
            width: ListView.view.width
            service: modelData
            actionText: (Str.revision, Str.getBase("tvservice_edit"))
            onClicked: root.popup.rowClick(index)
        }
    }
    Text {
        objectName: "emptyLabel"
        anchors.centerIn: list
        width: parent.width - 20
        visible: root.viewState === "empty" || root.viewState === "error"
        text: (Str.revision, (root.viewState === "error" ? Str.getBase("tvservices_error") : Str.getBase("my_tvservices_empty")))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        lineHeight: 1.15
    }
    Preloader {
        objectName: "spinner"
        anchors.centerIn: list
        showed: root.viewState === "loading"
    }

    Item {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 36
        ZTRectbut {
            objectName: "createButton"
            anchors.left: parent.left
            type: "primary"
            label: (Str.revision, Str.getBase("tvservice_add"))
            onClicked: root.popup.createClick()
        }
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 170
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewState === "normal"
            text: (Str.revision, Str.getBase("tvservice_count_p", [root.rows, 5]))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Link {
            objectName: "ordersLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: (Str.revision, Str.getBase("tvorders_history"))
            onClicked: root.popup.ordersClick()
        }
    }
}
