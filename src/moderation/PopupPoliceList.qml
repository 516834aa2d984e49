pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// Who the moderators are: loading, the rows (one click target each), or the empty text.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: 500
    readonly property var police: popup
    readonly property string listState: root.police ? root.police.state : "loading"
    Component.onCompleted: if (root.police) root.police.contentReady()
    onPoliceChanged: if (root.police) root.police.contentReady()

    Text {
        id: title
        objectName: "policeTitle"
        width: parent.width
        text: (Str.revision, Str.getBase("police_list_title"))
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
    }
    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        visible: root.listState === "loading"
    }
    ListView {
        id: view
        objectName: "policeList"
        anchors.top: title.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        visible: root.listState === "normal"
        model: root.police ? root.police.list : null
        currentIndex: root.police ? root.police.selectedIndex : -1
        delegate: ZTFriendItem {
            id: row
            required property int index
            required property QtObject object
            width: view.width
            itemData: row.object
            clickableRow: true
            Rectangle {
                anchors.fill: parent
                z: -1
                visible: row.ListView.isCurrentItem
                color: "#EEF2F8"
            }
            TapHandler { onTapped: root.police.selectRow(row.index) }
        }
    }
    Text {
        objectName: "emptyTxt"
        anchors.centerIn: parent
        width: parent.width
        visible: root.listState === "empty"
        text: (Str.revision, Str.getBase("police_list_empty"))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
}
