pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Queen

// The legions by fame, one row each.
Item {
    id: root
    property RatingLegions page: null
    objectName: "ratingLegions"

    Preloader {
        objectName: "ratingLegionsPreloader"
        anchors.centerIn: parent
        visible: !root.page || root.page.state === "loading"
    }
    ListView {
        id: list
        objectName: "legionsList"
        anchors.fill: parent
        visible: root.page !== null && root.page.state === "normal"
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        model: root.page
        delegate: LegionItem {
            required property var object
            required property int index
            width: list.width
            legion: object
            place: index + 1
        }
    }
    Text {
        objectName: "noLegions"
        visible: root.page !== null && root.page.state === "normal" && list.count === 0
        anchors.centerIn: parent
        text: (Str.revision, Str.getBase("legions_rating_empty"))
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
    }
}
