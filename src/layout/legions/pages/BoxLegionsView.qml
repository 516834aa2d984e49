pragma ComponentBehavior: Bound

import QtQuick
import ZT.App
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Payment
import ZT.Legions
import ZT.Legions.Pages

// The my-legion page (the main layout's slot "legions" and the own profile's page "legion"):
// a spinner while it loads, the offer to found a legion without one, else the legion's card,
// the members' totals and one row per member. The page loads each time this view is made.
Rectangle {
    id: root
    objectName: "boxLegions"
    property string kind: "legions"
    property string caption
    property var page: ZT.ztlayout ? ZT.ztlayout.legions : null // qmllint disable type
    readonly property string viewState: page ? page.state : "loading"
    readonly property bool ownerView: viewState === "mylegion"
    readonly property var legion: page ? page.legion : null
    color: "#F4F5F7"

    onPageChanged: if (page) page.reload()
    Component.onCompleted: if (page) page.reload()

    Preloader {
        objectName: "legionsPreloader"
        anchors.centerIn: parent
        visible: root.viewState === "loading"
    }

    // Without a legion.
    Column {
        objectName: "noLegion"
        visible: root.viewState === "nolegion"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 380)
        spacing: 14
        Text {
            objectName: "noLegionIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue82a"
            textFormat: Text.PlainText
            font.family: UiStyle.iconFont
            font.pixelSize: 64
            color: "#428BCA"
        }
        Text {
            objectName: "noLegionTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("legion_none_title"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: 18
            font.weight: Font.Medium
        }
        Text {
            objectName: "noLegionText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (Str.revision, Str.getBase("legion_none_text"))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
        ZTRectbut {
            objectName: "createLegionBut"
            anchors.horizontalCenter: parent.horizontalCenter
            type: "success"
            label: (Str.revision, Str.getBase("legion_create"))
            price: root.page ? LegionTexts.price(root.page.createPrice) : ""
            onClicked: root.page.createLegion()
        }
    }

    // With a legion: its card, the totals and the members.
    Item {
        id: content
        objectName: "legionContent"
        visible: root.viewState === "normal" || root.viewState === "mylegion"
        anchors.fill: parent

        Rectangle {
            id: head
            objectName: "legionHead"
            width: parent.width
            height: card.implicitHeight + 24
            color: "#FFFFFF"
            LegionCardView {
                id: card
                objectName: "legionCard"
                x: 16
                y: 12
                width: parent.width - 32
                card: root.page ? root.page.card : null
            }
        }

        Rectangle {
            id: totals
            objectName: "legionTotals"
            y: head.height
            width: parent.width
            height: 34
            color: "#FFFFFF"
            Rectangle { width: parent.width; height: 1; color: UiStyle.rule }
            Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: UiStyle.rule }
            Text {
                objectName: "legionRole"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: (Str.revision, Str.getBase(root.ownerView ? "legion_role_owner" : "legion_role_member"))
                textFormat: Text.PlainText
                color: root.viewState === "mylegion" ? "#3C9A3C" : UiStyle.link
                font.family: UiStyle.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16 + 86
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: (Str.revision, Str.getBase("legion_total"))
                    textFormat: Text.PlainText
                    color: UiStyle.textMuted
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
                MoneyDelta {
                    objectName: "totalMoney"
                    anchors.verticalCenter: parent.verticalCenter
                    money: root.page ? root.page.totalStatsMoney : 0
                }
                FameDelta {
                    objectName: "totalFame"
                    anchors.verticalCenter: parent.verticalCenter
                    fame: root.page ? root.page.totalStatsFame : 0
                }
            }
        }

        ListView {
            id: list
            objectName: "legionMembers"
            y: totals.y + totals.height
            width: parent.width
            height: parent.height - y
            clip: true
            // Never sideways.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            model: root.page ? root.page.provider : null
            delegate: UserInLegionItem {
                required property var modelData
                width: list.width
                row: modelData
                legionId: root.legion ? root.legion.id : ""
                editable: root.viewState === "mylegion"
                onOpen: root.page.openMember(modelData)
            }
        }
        Text {
            objectName: "noMembers"
            visible: root.page ? !root.page.isUsers : false
            anchors.horizontalCenter: list.horizontalCenter
            y: list.y + 24
            text: (Str.revision, Str.getBase("legion_no_members"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 14
        }
    }

    Rectangle {
        visible: root.page ? root.page.showBottomBorder : false
        anchors.bottom: parent.bottom
        width: parent.width; height: 1
        color: UiStyle.rule
    }
    Rectangle {
        visible: root.page ? root.page.showRightBorder : false
        anchors.right: parent.right
        width: 1; height: parent.height
        color: UiStyle.rule
    }
}
