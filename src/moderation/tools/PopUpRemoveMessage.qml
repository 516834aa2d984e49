pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Moderation

// The removed messages of a user: a spinner until the page is in, then one line per removal,
// scrolled to the end.
ZTPopup {
    id: root
    implicitWidth: 4000
    implicitHeight: 4000
    readonly property var page: popup ? popup.page : null
    readonly property bool loading: root.page ? root.page.loading : true
    Component.onCompleted: if (root.page) root.page.start()
    onPageChanged: if (root.page) root.page.start()

    Text {
        id: title
        objectName: "removedTitle"
        width: parent.width - 48
        text: (Str.revision, Str.getBase("moder_removed_messages"))
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
    }
    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        visible: root.loading
    }
    Text {
        objectName: "removedError"
        anchors.centerIn: parent
        visible: !root.loading && root.page !== null && root.page.errorText !== ""
        text: root.page ? root.page.errorText : ""
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
    ListView {
        id: list
        objectName: "removedList"
        anchors.top: title.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        visible: !root.loading
        model: root.page ? root.page.lines : null
        onCountChanged: list.positionViewAtEnd()
        delegate: PrivMessageLogRenderer {
            required property QtObject object
            width: list.width
            modelData: object
        }
    }
}
