import QtQuick
import ZT.Utils
import ZT.Layout.Popup

// The social network to log in with: three round buttons and the terms with their links.
ZTPopup {
    id: root
    implicitWidth: 320
    implicitHeight: 560

    component SocialBut: Item {
        id: but
        property string code
        property string label
        property color tint
        signal clicked()
        width: parent.width
        height: 64
        Rectangle {
            id: icon
            width: 48; height: 48; radius: 24
            anchors.verticalCenter: parent.verticalCenter
            color: but.tint
            Text {
                anchors.centerIn: parent
                text: but.code.toUpperCase()
                textFormat: Text.PlainText
                color: "white"; font.family: "Roboto"; font.bold: true; font.pixelSize: 16
            }
        }
        Text {
            anchors.left: icon.right; anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: but.label
            textFormat: Text.PlainText
            font.family: "Roboto"; font.pixelSize: 17; color: "#2b2d33"
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: but.clicked() }
    }

    Column {
        id: column
        width: parent.width
        spacing: 14
        readonly property int r: Str.revision

        Text {
            width: parent.width
            text: (column.r, Str.getBase("select_social_title"))
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"; font.bold: true; font.pixelSize: 20; color: "#2b2d33"
        }
        Text {
            width: parent.width
            text: (column.r, Str.getBase("select_social_hint"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"; font.pixelSize: 14; color: "#44474f"
        }
        SocialBut { objectName: "fb_but"; code: "fb"; tint: "#3b5998"
            label: (column.r, Str.getBase("select_social_fb")); onClicked: root.popup.select("fb") }
        SocialBut { objectName: "vk_but"; code: "vk"; tint: "#4a76a8"
            label: (column.r, Str.getBase("select_social_vk")); onClicked: root.popup.select("vk") }
        SocialBut { objectName: "gp_but"; code: "gp"; tint: "#db4437"
            label: (column.r, Str.getBase("select_social_gp")); onClicked: root.popup.select("gp") }
        Text {
            id: terms
            objectName: "termsText"
            width: parent.width
            // Our own bundle's text; its two addresses become links.
            text: (column.r, root.popup ? "<style>a { color: #018598; text-decoration: " + (hovered ? "underline" : "none") + "; }</style>" + root.popup.termsText : "")
            property bool hovered: hoveredLink !== ""
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            font.family: "Roboto"; font.pixelSize: 13; color: "#44474f"
            onLinkActivated: (link) => root.popup.openLink(link)
        }
    }
}
