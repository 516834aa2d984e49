import QtQuick
import ZT.BroadcastKinds
import ZT.Ui.Buts

// The buttons a kind's box offers in its state, in the box's order ("cameraOff", "sound",
// "settings"), at the box's lower right.
Row {
    id: root
    property var box
    property var sound
    readonly property var controls: box ? box.controls : []
    spacing: 4
    Repeater {
        model: root.controls
        delegate: Loader {
            required property string modelData
            sourceComponent: modelData === "cameraOff" ? offButton : modelData === "sound" ? soundButton : settingsButton
        }
    }
    Component {
        id: offButton
        CameraOffBut { objectName: "cameraOff"; onClicked: root.box.onCameraOffClick() }
    }
    Component {
        id: soundButton
        SoundButton { objectName: "butSound"; control: root.sound }
    }
    Component {
        id: settingsButton
        ButSettings { objectName: "butSettings"; onClicked: root.box.onSettingsClick() }
    }
}
