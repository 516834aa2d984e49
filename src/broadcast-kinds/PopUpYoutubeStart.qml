import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// A hosted video's start: the link or id, then the video's picture, title and length once
// the data lookup found them; the start button says why it is off.
ZTPopup {
    id: root
    implicitWidth: 360
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property bool normal: root.popup && root.popup.viewState === "normal"

    property bool begun: false
    function begin() {
        if (begun || !root.popup)
            return
        begun = true
        var link = root.popup.opened()
        if (link !== "") {
            input.text = link
            input.forceActiveFocus()
        }
    }
    Component.onCompleted: begin()
    onPopupChanged: begin()

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("youtube_start_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        TitleField {
            id: input
            objectName: "linkField"
            width: parent.width
            hint: (Str.revision, Str.getBase("youtube_link_hint"))
            onTextChanged: if (root.popup) root.popup.inputChanged(text)
            onAccepted: startButton.clicked()
        }
        Rectangle {
            objectName: "preview"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 320
            height: 180
            radius: 4
            color: "#1b1d22"
            clip: true
            KindIcon {
                objectName: "logo"
                anchors.centerIn: parent
                visible: !root.normal
                kind: "youtube"
                color: "#e0413a"
                width: 72
                height: 72
            }
            ImageSimple {
                objectName: "picture"
                anchors.fill: parent
                visible: root.normal
                url: root.normal && root.popup ? root.popup.previewUrl : ""
            }
        }
        Text {
            objectName: "videoTitle"
            width: parent.width
            visible: root.normal
            text: root.popup ? root.popup.videoTitle : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Text {
            objectName: "videoLength"
            width: parent.width
            visible: root.normal && root.popup && root.popup.startEnabled
            text: root.popup ? (Str.revision, Str.getBase("youtube_length", [root.popup.lengthText])) : ""
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#6b6f7a"
        }
        Text {
            objectName: "reason"
            width: parent.width
            visible: text !== ""
            text: root.popup ? root.popup.reason : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#c0392b"
        }
        ZTRectbut {
            id: startButton
            objectName: "startButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            enabled: root.popup && root.popup.startEnabled
            opacity: enabled ? 1 : 0.5
            label: (Str.revision, Str.getBase("youtube_start"))
            onClicked: root.popup.startClick()
        }
    }
}
