import QtQuick

// The web stage panel, where the root window looks for it.
Loader {
    source: "qrc:/ZT/WebStage/WebStagePanel.qml"
}
