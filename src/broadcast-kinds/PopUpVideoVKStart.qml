import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Media
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The start of a VK video broadcast: the player link or embed code, then the video's cover,
// title and length as its page gives them. The start button stays off while the page is
// read, and with the reason shown when the video cannot be started.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property string viewState: popup ? popup.state : "empty"
    readonly property bool blocked: viewState === "block" || viewState === "failed"

    Component.onCompleted: {
        if (popup && popup.videoPlayerURL !== "") {
            input.text = popup.videoPlayerURL
            input.forceActiveFocus()
        }
        if (popup)
            popup.opened()
    }

    Column {
        id: column
        width: parent.width
        spacing: 12
        KindIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "vk"
            color: "#4a76a8"
            width: 56
            height: 56
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("vk_start_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Rectangle {
            objectName: "inputFrame"
            width: parent.width
            height: 64
            radius: 4
            color: "#ffffff"
            border.width: 1
            border.color: root.blocked ? "#990000" : input.activeFocus ? "#428bca" : "#c9ccd3"
            Flickable {
                id: flick
                anchors.fill: parent
                anchors.margins: 8
                contentHeight: input.contentHeight
                clip: true
                TextEdit {
                    id: input
                    objectName: "input"
                    width: flick.width
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 13
                    color: "#2b2d33"
                    onTextChanged: if (root.popup) root.popup.inputChanged(text)
                }
            }
            Text {
                anchors.fill: parent
                anchors.margins: 8
                visible: input.text === "" && !input.activeFocus
                text: (Str.revision, Str.getBase("vk_input_hint"))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#9a9ea8"
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
            }
        }
        // The instruction group, in every state but "normal".
        Column {
            objectName: "instructionGroup"
            width: parent.width
            spacing: 6
            visible: root.viewState !== "normal"
            Text {
                width: parent.width
                text: (Str.revision, Str.getBase("vk_instruction"))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                color: "#5a5e68"
            }
            Link {
                objectName: "helpLink"
                text: (Str.revision, Str.getBase("vk_help"))
                onClicked: root.popup.helpClick()
            }
        }
        // The preview group.
        Rectangle {
            objectName: "previewGroup"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.viewState === "normal"
            width: 320
            height: 180
            color: "#1b1d22"
            VideoFrameItem {
                objectName: "preview"
                anchors.fill: parent
                visible: root.popup && root.popup.hasPreview
                source: root.popup ? root.popup.preview : null
                fillMode: VideoFrameItem.Fit
            }
            Preloader {
                anchors.centerIn: parent
                color: "#ffffff"
                visible: !root.popup || !root.popup.hasPreview
            }
        }
        Text {
            objectName: "titleLabel"
            width: parent.width
            visible: root.viewState === "normal" || root.blocked
            text: (Str.revision, root.blocked ? (root.popup.notice === "vk_no_preview" ? Str.getBase("vk_no_preview")
                                                                                       : Str.getBase("vk_page_failed"))
                                              : root.popup && root.popup.videoTitle !== "" ? root.popup.videoTitle
                                                                                           : Str.getBase("vk_no_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.weight: root.blocked ? Font.Normal : Font.Medium
            color: root.blocked ? "#990000" : "#2b2d33"
        }
        Text {
            objectName: "durationLabel"
            width: parent.width
            visible: root.viewState === "normal"
            text: (Str.revision, Str.getBase("vk_duration", [TimeUtils.getTimeStrRod(root.popup ? root.popup.duration : 0)]))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#5a5e68"
        }
        ZTRectbut {
            id: startButton
            objectName: "startBut"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 200)
            enabled: root.popup && root.popup.startEnabled
            type: enabled ? "primary" : "default"
            label: (Str.revision, root.viewState === "loading" ? Str.getBase("vk_loading")
                                  : root.blocked ? Str.getBase("vk_blocked") : Str.getBase("vk_start"))
            onClicked: root.popup.startClick()
        }
    }
}
