pragma ComponentBehavior: Bound

import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// Where the studio is to stream: three steps, the stream path (its token only on the
// clipboard), download, copy and close.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property string tokenState: popup ? popup.tokenState : "waiting"
    property bool copied: false

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("studio_help_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Repeater {
            model: ["studio_help_1", "studio_help_2", "studio_help_3"]
            Text {
                required property string modelData
                width: column.width
                text: (Str.revision, Str.getBase(modelData))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                color: "#44474f"
            }
        }
        Rectangle {
            width: parent.width
            height: pathText.implicitHeight + 16
            radius: 4
            color: "#f1f3f6"
            border.width: 1
            border.color: "#dde0e5"
            Text {
                id: pathText
                objectName: "path"
                anchors.fill: parent
                anchors.margins: 8
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAnywhere
                text: root.popup ? root.popup.path + (root.tokenState === "ready" ? "?token=••••••••" : "") : ""
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 12
                color: "#2b2d33"
            }
        }
        Text {
            objectName: "tokenLine"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.Wrap
            text: (Str.revision, root.tokenState === "waiting" ? Str.getBase("studio_waiting")
                  : root.tokenState === "refused" ? Str.getBase("studio_refused")
                  : root.copied ? Str.getBase("studio_copied") : "")
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: root.tokenState === "refused" ? "#d9534f" : "#5f636b"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            ZTRectbut {
                objectName: "downloadButton"
                type: "default"
                label: (Str.revision, Str.getBase("studio_download"))
                onClicked: root.popup.downloadClick()
            }
            ZTRectbut {
                objectName: "copyButton"
                type: "primary"
                opacity: root.tokenState === "ready" ? 1 : 0.5
                label: (Str.revision, Str.getBase("studio_copy"))
                onClicked: root.copied = root.popup.copyClick()
            }
        }
        ZTRectbut {
            objectName: "closeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "default"
            label: (Str.revision, Str.getBase("popup_ok"))
            onClicked: root.popup.closeClick()
        }
    }
}
