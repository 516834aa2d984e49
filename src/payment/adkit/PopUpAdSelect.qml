pragma ComponentBehavior: Bound

import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The advertising chooser: three networks and the partner page.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 400
    implicitHeight: column.implicitHeight + (model ? model.paddingTop + model.paddingBottom : 76)

    Column {
        id: column
        width: parent.width
        spacing: 14
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("ad_select_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "#2b2d33"
        }
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("ad_select_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
            color: UiStyle.textMuted
        }
        Row {
            id: socials
            objectName: "socials"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Repeater {
                model: root.model ? root.model.socials : []
                ZTRectbut {
                    id: network
                    required property string modelData
                    objectName: modelData
                    width: 104
                    height: 44
                    type: modelData === "vk" ? "primary" : modelData === "fb" ? "info" : "warning"
                    label: modelData === "vk" ? "VK" : modelData === "fb" ? "Facebook" : "MM"
                    onClicked: root.model.openNetwork(network.modelData)
                }
            }
        }
        Link {
            objectName: "partnerLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("ad_partner_link"))
            onClicked: root.model.openPartner()
        }
    }
}
