import QtQuick

// Ends a broadcast: a power symbol, highlighted only while hovered.
BaseBut {
    id: root
    declaredStates: ["normal", "over", "down"]
    implicitWidth: 32
    implicitHeight: 32
    ButPicture { id: pic; objectName: "picture"; anchors.fill: parent; kind: "power" }
    states: [ State { name: "over"; PropertyChanges { target: pic; highlighted: true } } ]
}
