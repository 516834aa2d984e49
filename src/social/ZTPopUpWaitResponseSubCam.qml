import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// Waiting for the room owner: the offered broadcast's preview, his nick, two lines, the
// 30-second bar and the cancel button.
ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 10
        Loader {
            objectName: "camPreview"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 120
            active: root.popup !== null && root.popup.camPreview !== null
            source: "qrc:/ZT/Display/Views/DisplayBoxLiveMini.qml"
            onLoaded: item.box = root.popup.camPreview
        }
        ZTUserNick {
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.popup ? root.popup.roomOwner : null
            fontSize: 15
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("wait_sub_cam_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            font.bold: true
            color: "#2d3038"
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("wait_sub_cam_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
            color: "#5a5e68"
        }
        Rectangle {
            objectName: "waitBar"
            width: parent.width
            height: 8
            radius: 4
            color: "#dfe2e8"
            Rectangle {
                width: parent.width * (root.popup ? root.popup.waitPercent : 0) / 100
                height: parent.height
                radius: 4
                color: "#3aa657"
            }
        }
        ZTRectbut {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            label: (Str.revision, Str.getBase("sub_cam_cancel"))
            onClicked: root.popup.cancelClick()
        }
    }
}
