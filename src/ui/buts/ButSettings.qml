import QtQuick

// The settings of a broadcast box: highlighted while hovered and while pressed.
BaseBut {
    id: root
    declaredStates: ["normal", "over", "down"]
    implicitWidth: 32
    implicitHeight: 32
    ButPicture { id: pic; objectName: "picture"; anchors.fill: parent; kind: "settings" }
    states: [
        State { name: "over"; PropertyChanges { target: pic; highlighted: true } },
        State { name: "down"; PropertyChanges { target: pic; highlighted: true } }
    ]
}
