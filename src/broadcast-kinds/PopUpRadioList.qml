pragma ComponentBehavior: Bound

import QtQuick
import ZT.BroadcastKinds
import ZT.Layout.Popup
import ZT.Ui
import ZT.Utils

// The channels of the table in table order; a row chosen starts its broadcast.
ZTPopup {
    id: root
    implicitWidth: 400
    implicitHeight: 600

    Text {
        id: heading
        width: parent.width
        text: (Str.revision, Str.getBase("radio_list_title"))
        textFormat: Text.PlainText
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
        font.weight: Font.Medium
        color: "#2b2d33"
    }
    ListView {
        id: list
        objectName: "list"
        anchors.top: heading.bottom
        anchors.topMargin: 12
        width: parent.width
        height: parent.height - heading.height - 12
        clip: true
        model: root.popup ? root.popup.radioList : null
        delegate: MediaRow {
            required property var object
            required property int index
            objectName: "row_" + index
            width: list.width
            record: object
            onChosen: root.popup.select(index)
        }
    }
}
