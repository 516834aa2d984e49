import QtQuick
import QtQuick.Controls
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The owner's quiz settings: his question base, one "question | answer" a line.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 400
    implicitHeight: 600

    Column {
        id: column
        width: parent.width
        spacing: 12
        Row {
            spacing: 10
            Image {
                objectName: "quizPicture"
                source: "qrc:/zt/games/quiz.png"
                width: 48
                height: 48
            }
            Text {
                objectName: "vicSettingsTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase("vic_settings_title"))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 18
                font.weight: Font.Medium
                color: "#2b2d33"
            }
        }
        Text {
            objectName: "vicSettingsHint"
            width: parent.width
            text: (Str.revision, Str.getBase("vic_settings_hint"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#5a5e68"
        }
        Rectangle {
            width: parent.width
            height: 380
            radius: 4
            border.width: 1
            border.color: area.activeFocus ? "#428bca" : "#c9ccd3"
            ScrollView {
                anchors.fill: parent
                anchors.margins: 2
                TextArea {
                    id: area
                    objectName: "baseText"
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                    color: "#2b2d33"
                    background: null
                    text: root.model ? root.model.baseText : ""
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            ZTRectbut {
                objectName: "saveBase"
                type: "success"
                label: (Str.revision, Str.getBase("save_base"))
                onClicked: root.model.save(area.text)
            }
            ZTRectbut {
                objectName: "endGame"
                label: (Str.revision, Str.getBase("end_game"))
                onClicked: root.model.endGame()
            }
        }
    }
}
