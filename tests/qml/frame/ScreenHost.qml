import QtQuick

// One screen of the client by address, filling the window.
Item {
    id: root
    property alias source: loader.source
    width: 1000
    height: 700
    Loader { id: loader; objectName: "screen"; anchors.fill: parent }
}
