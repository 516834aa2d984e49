import QtQuick
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// Switches between the two general servers, or opens the page of the own servers.
ZTPopup {
    id: root
    implicitWidth: 320
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 10
        ZTRectbut {
            objectName: "gen1Button"
            width: parent.width
            type: "primary"
            label: (Str.revision, Str.getBase("server_general_1"))
            onClicked: root.popup.gen1Click()
        }
        ZTRectbut {
            objectName: "gen2Button"
            width: parent.width
            type: "purple"
            label: (Str.revision, Str.getBase("server_general_2"))
            onClicked: root.popup.gen2Click()
        }
        ZTRectbut {
            objectName: "myServersButton"
            width: parent.width
            type: "default"
            label: (Str.revision, Str.getBase("my_servers"))
            onClicked: root.popup.myServersClick()
        }
    }
}
