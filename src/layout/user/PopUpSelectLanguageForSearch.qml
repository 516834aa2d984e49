pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui.Buts
import ZT.Layout.Popup

// The search's language filter: "not selected", then every interface language in its own
// name. The row under the pointer is drawn above its neighbours.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: 360

    ListView {
        id: list
        objectName: "searchLangList"
        anchors.fill: parent
        clip: true
        spacing: 4
        model: root.popup ? root.popup.langs : []
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "searchLangRow_" + row.modelData.id
            width: ListView.view.width
            height: 36
            z: but.hovered ? 1000 : 0
            ButIconLabel {
                id: but
                anchors.fill: parent
                type: "default"
                label: row.modelData.title
                onClicked: root.popup.choose(row.index)
            }
        }
    }
}
