import QtQuick
import QtQuick.Layouts
import ZT.Ui

// The rule: 1 px tall, as wide as its container.
Rectangle {
    property bool showed: true
    onShowedChanged: visible = showed
    width: parent ? parent.width : 100
    height: 1
    Layout.fillWidth: true
    Layout.preferredHeight: 1
    color: UiStyle.rule
}
