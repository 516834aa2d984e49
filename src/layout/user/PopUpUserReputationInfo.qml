import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup

// A user's reputation: the points with the bonus from presents, and the most the fame level
// allows.
ZTPopup {
    id: root
    readonly property var info: popup
    implicitWidth: 300
    implicitHeight: column.implicitHeight + (info ? info.paddingTop + info.paddingBottom : 44)

    Column {
        id: column
        width: parent.width
        spacing: 10
        Avatar {
            objectName: "repAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            user: root.info ? root.info.user : null
        }
        ZTUserNick {
            objectName: "repNick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.info ? root.info.user : null
            fontSize: 15
        }
        Text {
            objectName: "repValue"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.info ? root.info.repText : ""
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        Text {
            objectName: "repMax"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.info ? root.info.maxText : ""
            textFormat: Text.PlainText
            color: "#6a6d75"
            font.family: UiStyle.fontFamily
            font.pixelSize: 13
        }
    }
}
