pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Moderation.Tools

// The record editor: a loading block, then one row per field (its name and its value as
// text, written into the row at every keystroke) and the save button.
ZTPopup {
    id: root
    implicitWidth: 500
    implicitHeight: 600
    readonly property var editor: popup
    readonly property bool loading: root.editor ? root.editor.state === "loading" : true
    Component.onCompleted: if (root.editor) root.editor.contentReady()
    onEditorChanged: if (root.editor) root.editor.contentReady()

    Text {
        id: title
        objectName: "editTitle"
        width: parent.width
        text: (Str.revision, Str.getBase("user_edit_title"))
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
    }
    Column {
        objectName: "loadingBlock"
        anchors.centerIn: parent
        spacing: 8
        visible: root.loading
        Preloader { anchors.horizontalCenter: parent.horizontalCenter }
        Text {
            text: (Str.revision, Str.getBase("user_edit_loading"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }
    ListView {
        id: list
        objectName: "editRows"
        anchors.top: title.bottom
        anchors.topMargin: 10
        anchors.bottom: saveBut.top
        anchors.bottomMargin: 10
        width: parent.width
        clip: true
        visible: !root.loading
        model: root.editor ? root.editor.rows : null
        delegate: Item {
            id: row
            required property UserEditModel object
            objectName: "editRow"
            width: list.width
            height: 47
            Text {
                objectName: "fieldName"
                width: 150
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: row.object.name
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            Rectangle {
                x: 160
                width: parent.width - 160
                height: 34
                anchors.verticalCenter: parent.verticalCenter
                radius: 4
                color: row.object.editable ? "#FFFFFF" : "#F3F4F6"
                border.width: 1
                border.color: inputTitle.activeFocus ? "#428bca" : "#c9ccd3"
                TextInput {
                    id: inputTitle
                    objectName: "inputTitle"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    readOnly: !row.object.editable
                    selectByMouse: true
                    text: row.object.title
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                    color: UiStyle.text
                    onTextEdited: row.object.title = inputTitle.text
                }
            }
        }
    }
    ZTRectbut {
        id: saveBut
        objectName: "saveBut"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        type: "primary"
        coinVisible: false
        enabled: root.editor ? root.editor.canSave : false
        label: (Str.revision, Str.getBase("user_edit_save"))
        onClicked: root.editor.save()
    }
}
