import QtQuick
import ZT.Ui
import ZT.Legions

// A legion's title as a black link to it: LegionNick { legion: someLegionModel }. My legion
// opens the own profile's legion page, another its info popup.
Link {
    id: root
    property var legion: null // a LegionModel
    objectName: "legionNick"
    text: root.legion ? root.legion.title : ""
    color: UiStyle.text
    font.bold: true
    elide: Text.ElideRight
    onClicked: LegionActions.openLegion(root.legion)
}
