import QtQuick
import QtQuick.Controls
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The profile's description: one paragraph of plain text, saved with the button.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("descr_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Rectangle {
            width: parent.width
            height: 140
            radius: 4
            border.width: 1
            border.color: area.activeFocus ? "#428bca" : "#c9ccd3"
            TextArea {
                id: area
                objectName: "textArea"
                anchors.fill: parent
                anchors.margins: 2
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: "#2b2d33"
                placeholderText: (Str.revision, Str.getBase("descr_hint"))
                background: null
                text: root.model ? root.model.text : ""
                onTextChanged: {
                    if (!root.model || text.length === 0)
                        return
                    const kept = root.model.edited(text)
                    if (kept !== text) {
                        const at = cursorPosition
                        text = kept
                        cursorPosition = Math.min(at, kept.length)
                    }
                }
            }
        }
        ZTRectbut {
            objectName: "saveButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 160)
            type: "success"
            label: (Str.revision, Str.getBase("profile_save"))
            onClicked: root.model.save(area.text)
        }
    }
}
