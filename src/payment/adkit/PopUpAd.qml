pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Dialogs
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The kit of one network: banner snapshots at its sizes, the referral link and the page that
// creates the advert. The network is the popup's state.
ZTPopup {
    id: root
    readonly property var model: popup
    readonly property string network: model ? model.currentState : "vk"
    implicitWidth: 444
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)
    state: network

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            id: title
            objectName: "title"
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
            text: (Str.revision, Str.getBase("ad_vk_title"))
        }
        Text {
            id: note
            objectName: "note"
            width: parent.width
            visible: text !== ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
            text: ""
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("ad_snapshot_hint"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: "#2b2d33"
        }
        Row {
            objectName: "snapshots"
            spacing: 10
            Repeater {
                model: root.model ? root.model.snapshots : []
                ZTRectbut {
                    id: snap
                    required property var modelData
                    required property int index
                    objectName: "snapshot" + index
                    type: "default"
                    label: String(modelData.label)
                    onClicked: root.model.snapshot(snap.index)
                }
            }
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("ad_link_label"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
        Rectangle {
            width: parent.width
            height: 34
            radius: 4
            border.width: 1
            border.color: "#c9ccd3"
            TextInput {
                objectName: "linkField"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: TextInput.AlignVCenter
                readOnly: true
                selectByMouse: true
                clip: true
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: "#2b2d33"
                text: root.model ? root.model.refLink : ""
                // The link's start in view: its host and room.
                onTextChanged: cursorPosition = 0
            }
        }
        Row {
            spacing: 10
            ZTRectbut {
                objectName: "copyButton"
                type: "default"
                label: (Str.revision, Str.getBase("ad_copy_link"))
                onClicked: root.model.copyLink()
            }
            ZTRectbut {
                objectName: "createButton"
                type: "success"
                label: (Str.revision, Str.getBase("ad_create_advert"))
                onClicked: root.model.openAdvertPage()
            }
        }
    }
    states: [
        State { name: "vk" },
        State {
            name: "fb"
            PropertyChanges { title.text: (Str.revision, Str.getBase("ad_fb_title")) }
            PropertyChanges { note.text: (Str.revision, Str.getBase("ad_fb_label")) }
        },
        State {
            name: "mm"
            PropertyChanges { title.text: (Str.revision, Str.getBase("ad_mm_title")) }
            PropertyChanges { note.text: (Str.revision, Str.getBase("ad_mm_label")) }
        }
    ]

    // A snapshot came back: offered for saving under the suggested name.
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG (*.png)"]
        onAccepted: root.model.saveTo(selectedFile)
        onRejected: root.model.cancelSave()
    }
    Connections {
        target: root.model
        function onPendingSaveChanged() { if (root.model.pendingSave) root.offerSave() }
    }
    function offerSave() {
        saveDialog.selectedFile = root.model.suggestedFile
        saveDialog.open()
    }
    Component.onCompleted: if (model && model.pendingSave) offerSave()
}
