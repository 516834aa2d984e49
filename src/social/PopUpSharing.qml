pragma ComponentBehavior: Bound
import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The room's share buttons: five networks with their marks, the watch link and the blog code to copy, and the
// partner programme. The shared link is shown as plain text.
ZTPopup {
    id: root
    implicitWidth: 380
    implicitHeight: column.implicitHeight + (popup ? popup.paddingTop + popup.paddingBottom : 76)
    readonly property var user: popup ? popup.user : null

    Column {
        id: column
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            text: (Str.revision, Str.getBase("share_room"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: UiStyle.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: "#2d3038"
        }
        Row {
            objectName: "networks"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                // ShareLinks::Network: Facebook, VK, Odnoklassniki, MoiMir, Twitter.
                model: [{ n: 0, c: "#3b5998" }, { n: 1, c: "#4a76a8" }, { n: 2, c: "#ee8208" },
                        { n: 3, c: "#168de2" }, { n: 4, c: "#1da1f2" }]
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    objectName: "network" + modelData.n
                    width: 44
                    height: 44
                    radius: 22
                    color: area.containsMouse ? Qt.darker(tile.modelData.c, 1.15) : tile.modelData.c
                    ShareMark {
                        objectName: "mark" + tile.modelData.n
                        anchors.centerIn: parent
                        network: tile.modelData.n
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.popup.share(tile.modelData.n)
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: linkText.implicitHeight + 12
            radius: 4
            color: "#eef0f3"
            Text {
                id: linkText
                objectName: "link"
                anchors.fill: parent
                anchors.margins: 6
                text: root.popup ? root.popup.link : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: "#44474f"
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            ZTRectbut {
                objectName: "copyLink"
                label: (Str.revision, Str.getBase("copy_link"))
                onClicked: root.popup.copySiteLink()
            }
            ZTRectbut {
                objectName: "copyBlogCode"
                label: (Str.revision, Str.getBase("copy_blog_code"))
                onClicked: root.popup.copyBlogCode()
            }
        }
        Link {
            objectName: "partner"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Str.revision, Str.getBase("partner_programme"))
            onClicked: root.popup.openPartner()
        }
    }
}
