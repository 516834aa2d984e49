import QtQuick
import ZT.Ui
import ZT.Layout.User

// A page of the own profile listing users: loading, the filter above the list, or its
// empty text. `box` is the page's C++ object.
Item {
    id: root
    required property var box
    readonly property string boxState: box ? box.state : "loading"
    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        visible: root.boxState === "loading"
    }
    UserListPane {
        anchors.fill: parent
        visible: root.boxState === "normal"
        owner: root.box
    }
    Text {
        objectName: "emptyTxt"
        anchors.centerIn: parent
        width: parent.width
        visible: root.boxState === "empty"
        text: root.box ? root.box.emptyTxt : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
}
