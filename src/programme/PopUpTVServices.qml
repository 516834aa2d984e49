pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Programme

// Another user's paid services: the seller, then one row per service in the reply's order;
// a row orders it.
ZTPopup {
    id: root
    implicitWidth: 440
    implicitHeight: 420
    readonly property string viewState: popup ? popup.viewState : "loading"

    Row {
        id: seller
        width: parent.width
        spacing: 10
        Avatar {
            objectName: "sellerAvatar"
            width: 40
            height: 40
            user: root.popup ? root.popup.user : null
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZTUserNick { user: root.popup ? root.popup.user : null; fontSize: 14 }
            Text {
                text: (Str.revision, Str.getBase("tvservices_caption"))
                textFormat: Text.PlainText
                color: UiStyle.textMuted
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
            }
        }
    }

    ListView {
        id: list
        objectName: "servicesList"
        anchors.top: seller.bottom
        anchors.topMargin: 14
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 6
        visible: root.viewState === "normal"
        model: root.popup ? root.popup.dataProvider : null
        delegate: TVServiceRow {
            required property var modelData
            required property int index
            objectName: "serviceRow_" + index
            width: ListView.view.width
            service: modelData
            actionText: (Str.revision, Str.getBase("tvservice_order"))
            onClicked: root.popup.rowClick(index)
        }
    }
    Text {
        objectName: "emptyLabel"
        anchors.centerIn: list
        width: parent.width
        visible: root.viewState === "empty" || root.viewState === "error"
        text: (Str.revision, (root.viewState === "error" ? Str.getBase("tvservices_error") : Str.getBase("tvservices_empty")))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
    }
    Preloader {
        objectName: "spinner"
        anchors.centerIn: list
        showed: root.viewState === "loading"
    }
}
