pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Ui.Buts
import ZT.Utils

// A logged line's actions, one under the other: translate and copy.
ZTPopup {
    id: root
    implicitWidth: 200
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var actions: popup

    Column {
        id: column
        width: parent.width
        spacing: 8
        ZTRectbut {
            objectName: "translateBut"
            width: parent.width
            label: (Str.revision, Str.getBase("message_translate"))
            onClicked: root.actions.translate()
        }
        ZTRectbut {
            objectName: "copyBut"
            width: parent.width
            label: (Str.revision, Str.getBase("message_copy"))
            onClicked: root.actions.copy()
        }
    }
}
