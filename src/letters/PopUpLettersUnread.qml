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
        delegate: LetterUnreadRenderer { owner: root.popup }
    }
}
