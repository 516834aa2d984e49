pragma ComponentBehavior: Bound

import QtQuick
import ZT.Utils
import ZT.Ui.Buts
import ZT.Layout.Popup

// The interface-language chooser: one row per language, in its own name.
ZTPopup {
    id: root
    implicitWidth: 300
    implicitHeight: 300

    ListView {
        id: list
        objectName: "langList"
        anchors.fill: parent
        clip: true
        spacing: 4
        model: root.popup ? root.popup.langs : []
        delegate: Item {
            id: row
            required property var modelData
            objectName: "langRow_" + row.modelData.id
            width: ListView.view.width
            height: 36
            z: but.hovered ? 1000 : 0
            ButIconLabel {
                id: but
                anchors.fill: parent
                type: "default"
                label: row.modelData.title
                onClicked: root.popup.choose(row.modelData.id)
            }
        }
    }
}
