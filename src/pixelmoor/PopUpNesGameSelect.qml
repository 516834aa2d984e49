import QtQuick
import ZT.Layout.Popup
import ZT.Pixelmoor
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The shared catalogue: its games by rating, page by page; a click starts one; a button
// loads a ROM from a file instead.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: 600
    readonly property bool loading: popup ? popup.viewState === "loading" : true

    ZTRectbut {
        id: fileButton
        objectName: "loadFromFile"
        width: parent.width
        type: "default"
        label: (Str.revision, Str.getBase("nesgame_load_from_file"))
        onClicked: root.popup.loadFromFile()
    }
    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        width: 40
        height: 40
        color: "#428bca"
        showed: root.loading
    }
    ListView {
        id: list
        objectName: "gamesList"
        anchors.top: fileButton.bottom
        anchors.topMargin: 10
        width: parent.width
        height: parent.height - fileButton.height - 10
        visible: !root.loading
        clip: true
        spacing: 4
        model: root.popup ? root.popup.gamesList : null
        delegate: NesGameListRow {
            required property var object
            width: ListView.view ? ListView.view.width : 360
            entry: object
        }
    }
}
