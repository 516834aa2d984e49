pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Queen

// The weekly tops: the time left until the week closes over eight lists, one per kind.
Item {
    id: root
    property RatingUsers page: null
    objectName: "ratingUsers"

    Preloader {
        objectName: "ratingUsersPreloader"
        anchors.centerIn: parent
        visible: !root.page || root.page.state === "loading"
    }
    Flickable {
        id: flick
        objectName: "weeklyTops"
        anchors.fill: parent
        visible: root.page !== null && root.page.state === "normal"
        clip: true
        contentHeight: column.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        // A wheel step moves a third of the usual distance.
        WheelHandler {
            target: null
            onWheel: event => {
                const step = Math.trunc(event.angleDelta.y / 3)
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY - step))
            }
        }
        Column {
            id: column
            width: flick.width
            spacing: 14
            Text {
                objectName: "txtTimeLeft"
                text: (Str.revision, root.page ? Str.getBase("weekly_time_left", [root.page.txtTimeLeft]) : "")
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
            Grid {
                columns: 2
                columnSpacing: 16
                rowSpacing: 14
                Repeater {
                    model: root.page ? root.page.kinds : []
                    WeeklyTopList {
                        required property string modelData
                        objectName: "weeklyTop_" + modelData
                        width: (column.width - 16) / 2
                        title: (Str.revision, Str.getBase("wt_" + modelData))
                        description: (Str.revision, Str.getBase("wt_descr_" + modelData))
                        usersProvider: root.page ? root.page.providerOf(modelData) : null
                    }
                }
            }
        }
    }
}
