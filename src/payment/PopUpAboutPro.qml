pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// PRO: what it gives, the time the own PRO has left while it runs, and the three terms,
// each a button with its price in coins.
ZTPopup {
    id: root
    implicitWidth: 420
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property bool running: popup ? popup.isPro : false

    Column {
        id: column
        width: parent.width
        spacing: 12
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 90
            source: "qrc:/zt/shop/pro.png"
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("pro_about"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "proTimer"
            width: parent.width
            visible: root.running
            text: root.popup ? (Str.revision, Str.getBase("pro_time_left_p", [root.popup.proTimer, root.popup.endDate])) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#336600"
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: root.popup ? (Str.revision, root.popup.terms) : []
                ZTRectbut {
                    required property var modelData
                    required property int index
                    objectName: "proTerm_" + modelData.days
                    width: 260
                    type: index === 1 ? "warning" : "primary"
                    label: modelData.label
                    price: modelData.price
                    onClicked: root.popup.buy(index)
                }
            }
        }
    }
}
