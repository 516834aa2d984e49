import QtQuick
import QtQuick.Dialogs
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The own profile's editor: the picture (a file or the camera), the nick, the sex, the date
// of birth, the city and the save button. Every action is the popup's.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("profile_edit_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Row {
            spacing: 16
            Avatar {
                id: avatarImg
                objectName: "avatarImg"
                width: 100
                height: 100
                url: root.model ? root.model.avatarUrl : ""
            }
            // A new picture, once picked or taken, stands in for the photo.
            Binding {
                target: avatarImg
                property: "source"
                value: root.model ? root.model.avatarImg : avatarImg.source
                when: root.model !== null && root.model.isChangeAvatar
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ZTRectbut {
                    objectName: "fileButton"
                    width: 180
                    type: "default"
                    label: (Str.revision, Str.getBase("profile_photo_file"))
                    onClicked: fileDialog.open()
                }
                ZTRectbut {
                    objectName: "cameraButton"
                    width: 180
                    type: "default"
                    label: (Str.revision, Str.getBase("profile_photo_camera"))
                    onClicked: root.model.openCamera()
                }
            }
        }
        Text {
            text: (Str.revision, Str.getBase("profile_nick"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
        Rectangle {
            width: parent.width
            height: 38
            radius: 4
            border.width: 1
            border.color: nickInput.activeFocus ? "#428bca" : "#c9ccd3"
            TextInput {
                id: nickInput
                objectName: "nickInput"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: TextInput.AlignVCenter
                maximumLength: 30
                clip: true
                selectByMouse: true
                font.family: UiStyle.fontFamily
                font.pixelSize: 15
                color: "#2b2d33"
                text: root.model ? root.model.nick : ""
                onTextEdited: {
                    root.model.nick = text
                    if (text !== root.model.nick)
                        text = root.model.nick
                }
            }
        }
        Row {
            spacing: 10
            ZTRectbut {
                objectName: "manBut"
                width: 120
                type: root.model && !root.model.girl ? "primary" : "default"
                label: (Str.revision, Str.getBase("profile_man"))
                onClicked: root.model.girl = false
            }
            ZTRectbut {
                objectName: "girlBut"
                width: 120
                type: root.model && root.model.girl ? "primary" : "default"
                label: (Str.revision, Str.getBase("profile_girl"))
                onClicked: root.model.girl = true
            }
        }
        Text {
            text: (Str.revision, Str.getBase("profile_birth_date"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
        Row {
            spacing: 10
            ZTRectbut {
                objectName: "dateBut"
                width: 70
                type: "default"
                label: root.model ? root.model.dateCaption : ""
                onClicked: root.model.openDays()
            }
            ZTRectbut {
                objectName: "mounthBut"
                width: 150
                type: "default"
                label: root.model ? root.model.mounthCaption : ""
                onClicked: root.model.openMonths()
            }
            ZTRectbut {
                objectName: "yearBut"
                width: 90
                type: "default"
                label: root.model ? root.model.yearCaption : ""
                onClicked: root.model.openYears()
            }
        }
        Text {
            text: (Str.revision, Str.getBase("profile_city"))
            textFormat: Text.PlainText
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: UiStyle.textMuted
        }
        ZTRectbut {
            objectName: "cityButton"
            width: parent.width
            type: "default"
            label: root.model && root.model.cityTitle !== "" ? root.model.cityTitle
                                                              : (Str.revision, Str.getBase("select_city"))
            onClicked: root.model.openCity()
        }
        ZTRectbut {
            objectName: "saveButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("profile_save"))
            onClicked: root.model.save()
        }
    }
    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: [(Str.revision, Str.getBase("profile_images")) + " (*.jpg *.jpeg *.png)"]
        onAccepted: root.model.fileChosen(selectedFile)
    }
}
