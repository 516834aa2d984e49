pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The show editor: the title, the days in local days, the start and the length (their
// buttons open the pickers), save; an edited show can also be deleted.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 8

        Text {
            text: (Str.revision, Str.getBase("tvshow_name"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: 38
            radius: 4
            color: "#FFFFFF"
            border.color: titleInput.activeFocus ? "#7FA7D6" : "#CED3DA"
            TextInput {
                id: titleInput
                objectName: "titleInput"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                focus: true
                text: root.popup ? root.popup.titleText : ""
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                onTextEdited: root.popup.titleText = text
            }
            Text {
                anchors.fill: titleInput
                verticalAlignment: Text.AlignVCenter
                visible: titleInput.text === ""
                text: (Str.revision, Str.getBase("tvshow_name_hint"))
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#A4AAB3"
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
        }

        Item { width: 1; height: 4 }
        Text {
            text: (Str.revision, Str.getBase("tvshow_days"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Row {
            spacing: 6
            Repeater {
                model: 7
                Rectangle {
                    id: day
                    required property int index
                    readonly property bool on: root.popup ? root.popup.days[index] === 1 : false
                    objectName: "day_" + index
                    width: 48
                    height: 34
                    radius: 4
                    color: on ? UiStyle.link : (dayArea.containsMouse ? "#F3F6FA" : "#FFFFFF")
                    border.color: on ? UiStyle.link : "#CED3DA"
                    Text {
                        anchors.centerIn: parent
                        text: root.popup ? root.popup.dayNames[day.index] : ""
                        textFormat: Text.PlainText
                        color: day.on ? "#FFFFFF" : UiStyle.text
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    MouseArea {
                        id: dayArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.popup.setDay(day.index, !day.on)
                    }
                }
            }
        }

        Item { width: 1; height: 4 }
        Row {
            spacing: 12
            Column {
                spacing: 6
                Text {
                    text: (Str.revision, Str.getBase("tvshow_start"))
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
                ZTRectbut {
                    objectName: "startButton"
                    width: 120
                    type: "default"
                    label: root.popup ? root.popup.startText : ""
                    onClicked: root.popup.startClick()
                }
            }
            Column {
                spacing: 6
                Text {
                    text: (Str.revision, Str.getBase("tvshow_duration"))
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
                ZTRectbut {
                    objectName: "durationButton"
                    width: 120
                    type: "default"
                    label: root.popup ? root.popup.durationText : ""
                    onClicked: root.popup.durationClick()
                }
            }
        }

        Text {
            objectName: "errorLabel"
            width: parent.width
            visible: text !== ""
            text: root.popup ? root.popup.errorText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#C0392B"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
        Item { width: 1; height: 6 }
        Item {
            width: parent.width
            height: 36
            ZTRectbut {
                objectName: "deleteButton"
                anchors.left: parent.left
                visible: root.popup ? root.popup.editing : false
                enabled: root.popup ? !root.popup.busy : false
                type: "danger"
                label: (Str.revision, Str.getBase("tvshow_delete"))
                onClicked: root.popup.remove()
            }
            ZTRectbut {
                objectName: "saveButton"
                anchors.right: parent.right
                width: Math.max(implicitWidth, 120)
                enabled: root.popup ? !root.popup.busy : false
                type: "success"
                label: (Str.revision, Str.getBase("tvshow_save"))
                onClicked: root.popup.save()
            }
        }
    }
}
