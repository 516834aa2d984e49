pragma ComponentBehavior: Bound

import QtQuick
import ZT.Layout.Popup
import ZT.Letters

// The letters not read at log-in; a row opens its letter.
ZTPopup {
    id: root
    implicitWidth: 520
    implicitHeight: 400
    ListView {
        objectName: "unreadList"
        anchors.fill: parent
        clip: true
        model: root.popup ? root.popup.lettersProvider : null
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool isPresentRow: row.modelData && row.modelData.isPresent && root.popup
                                                 && root.popup.presentRow.toString() !== ""
            width: ListView.view ? ListView.view.width : 520
            height: 84
            LetterUnreadRenderer {
                width: row.width
                visible: !row.isPresentRow
                modelData: row.modelData
                owner: root.popup
            }
            Loader {
                width: row.width
                active: row.isPresentRow
                visible: active
                Component.onCompleted: if (row.isPresentRow) setSource(root.popup.presentRow, { modelData: row.modelData, owner: root.popup })
            }
        }
    }
}
