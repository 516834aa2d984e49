import QtQuick
import ZT.BroadcastKinds
import ZT.Ui.Buts

// The buttons a kind's box offers in its state ("cameraOff", "sound", "settings", always in
// this order), at the box's lower right.
Row {
    id: root
    property var box
    property var sound
    readonly property var controls: box ? box.controls : []
    spacing: 4
    CameraOffBut {
        objectName: "cameraOff"
        visible: root.controls.indexOf("cameraOff") >= 0
        onClicked: root.box.onCameraOffClick()
    }
    SoundButton {
        objectName: "butSound"
        visible: root.controls.indexOf("sound") >= 0
        control: root.sound
    }
    ButSettings {
        objectName: "butSettings"
        visible: root.controls.indexOf("settings") >= 0
        onClicked: root.box.onSettingsClick()
    }
}
