pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Programme

// A user's weekly shows (a row opens its details), or the own shows with the add button
// (a row opens the editor).
ZTPopup {
    id: root
    implicitWidth: 460
    implicitHeight: 460
    readonly property string viewState: popup ? popup.viewState : "loading"
    readonly property bool own: popup ? popup.own : false

    ListView {
        id: list
        objectName: "showsList"
        anchors.top: parent.top
        anchors.bottom: bar.top
        anchors.bottomMargin: root.own ? 14 : 0
        width: parent.width
        clip: true
        spacing: 6
        visible: root.viewState === "normal"
        model: root.popup ? root.popup.showList : null
        delegate: ShowRow {
            required property var modelData
            required property int index
            objectName: "showRow_" + index
            width: ListView.view.width
            show: modelData
            showOwner: !root.own
            onClicked: root.popup.rowClick(index)
        }
    }
    Text {
        objectName: "emptyLabel"
        anchors.centerIn: list
        width: parent.width - 20
        visible: root.viewState === "empty" || root.viewState === "error"
        text: (Str.revision, root.viewState === "error" ? Str.getBase("tvshows_error")
                                                        : (root.own ? Str.getBase("tvshows_my_empty") : Str.getBase("tvshows_empty")))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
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
        height: root.own ? 36 : 0
        visible: root.own && root.viewState !== "loading"
        ZTRectbut {
            objectName: "addButton"
            anchors.left: parent.left
            type: "primary"
            label: (Str.revision, Str.getBase("tvshow_add"))
            onClicked: root.popup.addClick()
        }
    }
}
