import QtQuick
import ZT.Ui.Buts

// Swaps the front and back camera of the own publishing.
BaseBut {
    id: root
    declaredStates: ["normal", "over", "down"]
    implicitWidth: 32
    implicitHeight: 32
    onClicked: ButActions.flipCamera()
    ButPicture { id: pic; objectName: "picture"; anchors.fill: parent; kind: "flip" }
    states: [ State { name: "over"; PropertyChanges { target: pic; highlighted: true } } ]
}
