import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// Somebody anonymous: who it is, revealed for coins.
ZTPopup {
    id: root
    readonly property var offer: popup
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (offer ? offer.paddingTop + offer.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Rectangle {
            objectName: "anonimPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 48
            color: "#2b2d33"
            IconFontello {
                anchors.centerIn: parent
                text: "\ue818"
                color: "#ffffff"
                font.pixelSize: 48
            }
        }
        Text {
            objectName: "anonimText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: (Str.revision, Str.getBase("anonim_offer"))
            textFormat: Text.PlainText
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
        }
        ZTRectbut {
            objectName: "anonimReveal"
            anchors.horizontalCenter: parent.horizontalCenter
            label: (Str.revision, Str.getBase("anonim_reveal"))
            onClicked: root.offer.reveal()
        }
    }
}
