import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.Queen

// The tops popup: the bar's four tabs over one page each; a page is made the first time its
// tab shows and kept while the popup lives.
ZTPopup {
    id: root
    implicitWidth: 800
    implicitHeight: 600
    readonly property var tops: root.popup
    readonly property string tab: tops ? tops.state : "queen"

    Column {
        width: parent.width
        height: parent.height
        spacing: 8
        Item {
            width: parent.width
            height: bar.implicitHeight
            TabLineBar {
                id: bar
                objectName: "barKings"
                width: parent.width
                barState: root.tops ? root.tops.bar : null
                tabs: (Str.revision, [
                    {id: "queen", text: Str.getBase("tops_tab_queen")},
                    {id: "king", text: Str.getBase("tops_tab_king")},
                    {id: "users", text: Str.getBase("tops_tab_users")},
                    {id: "legions", text: Str.getBase("tops_tab_legions")}
                ])
            }
            Link {
                objectName: "helpLink"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.tops ? root.tops.helpVisible : false
                text: (Str.revision, Str.getBase("tops_help"))
                onClicked: root.tops.openHelp()
            }
        }
        Item {
            width: parent.width
            height: parent.height - bar.implicitHeight - 8
            BoxQueenView {
                anchors.fill: parent
                visible: root.tab === "queen"
                box: root.tops ? root.tops.queen : null
            }
            BoxQueenView {
                anchors.fill: parent
                visible: root.tab === "king"
                box: root.tops ? root.tops.king : null
            }
            RatingUsersView {
                anchors.fill: parent
                visible: root.tab === "users"
                page: root.tops ? root.tops.user : null
            }
            RatingLegionsView {
                anchors.fill: parent
                visible: root.tab === "legions"
                page: root.tops ? root.tops.legion : null
            }
        }
    }
}
