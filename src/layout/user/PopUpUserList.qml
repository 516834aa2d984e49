import QtQuick
import ZT.Ui
import ZT.Layout.Popup
import ZT.Layout.User

// Picks a user of a filterable list: loading, the list, or the text that nobody is there.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: 500
    readonly property string listState: root.popup ? root.popup.state : "loading"
    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        visible: root.listState === "loading"
    }
    UserListPane {
        anchors.fill: parent
        visible: root.listState === "normal"
        owner: root.popup
        pick: true
        onRowPicked: row => root.popup.selectRow(row)
    }
    Text {
        objectName: "emptyTxt"
        anchors.centerIn: parent
        width: parent.width
        visible: root.listState === "empty"
        text: root.popup ? root.popup.emptyTxt : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
}
