import QtQuick
import ZT.Ui.Buts
import ZT.Utils

// The catalogue's last row while more games exist: a click asks for the next page once.
Item {
    id: root
    property var loader
    readonly property bool asked: loader ? loader.state !== "normal" && loader.state !== "error" : false
    width: 360
    height: 140

    ZTRectbut {
        objectName: "moreButton"
        anchors.centerIn: parent
        width: 200
        type: root.asked ? "default" : "primary"
        enabled: !root.asked
        label: (Str.revision, Str.getBase(root.asked ? "loading" : "more_games"))
        onClicked: if (root.loader) root.loader.load()
    }
}
