import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The watch card: the broadcast's tile, its owner, and the way into the owner's room.
ZTPopup {
    id: root
    implicitWidth: 340
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 12
        TVChannelPreviewView {
            objectName: "tile"
            anchors.horizontalCenter: parent.horizontalCenter
            tile: root.popup ? root.popup.tile : null
        }
        ZTUserNick {
            objectName: "nick"
            anchors.horizontalCenter: parent.horizontalCenter
            user: root.popup ? root.popup.owner : null
        }
        Text {
            objectName: "label"
            width: parent.width
            text: root.popup && root.popup.broadcast && root.popup.broadcast.title !== ""
                  ? root.popup.broadcast.title : (Str.revision, Str.getBase("watch_live_now"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: "#2b2d33"
        }
        RatingLed {
            objectName: "rating"
            anchors.horizontalCenter: parent.horizontalCenter
            rating: root.popup && root.popup.broadcast ? root.popup.broadcast.rating : 0
        }
        ZTRectbut {
            objectName: "goButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            type: "success"
            label: (Str.revision, Str.getBase("watch_go"))
            onClicked: root.popup.goClick()
        }
    }
}
