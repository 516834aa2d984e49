pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The actions on one chat line: the line as it reads, then translate, copy, edit, delete
// and complain, each as far as the line allows it.
ZTPopup {
    id: root
    implicitWidth: 320
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var actions: popup

    Column {
        id: column
        width: parent.width
        spacing: 8
        Text {
            objectName: "preview"
            width: parent.width
            text: root.actions ? root.actions.preview : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.text
        }
        Repeater {
            model: (Str.revision, [{ t: Str.getBase("message_translate"), f: "translate", on: true },
                                   { t: Str.getBase("message_copy"), f: "copy", on: true },
                                   { t: Str.getBase("message_edit"), f: "edit", on: root.actions && root.actions.canEdit },
                                   { t: Str.getBase("message_delete"), f: "remove", on: root.actions && root.actions.canDelete },
                                   { t: Str.getBase("message_complain"), f: "complain", on: root.actions && root.actions.canComplain }])
            delegate: ZTRectbut {
                required property var modelData
                objectName: modelData.f + "But"
                visible: modelData.on
                x: (column.width - width) / 2
                width: 240
                type: modelData.f === "remove" ? "danger" : "default"
                label: modelData.t
                onClicked: root.actions[modelData.f]()
            }
        }
    }
}
