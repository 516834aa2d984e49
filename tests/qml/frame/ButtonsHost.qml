import QtQuick
import ZT.Ui.Buts

// Every button of the kit on a light panel, for the pointer tests and the screenshots.
Rectangle {
    id: root
    width: 980
    height: 640
    color: "#f4f5f7"
    property string forcedState: ""

    Column {
        x: 20; y: 16
        spacing: 14
        Row {
            id: rectRow
            objectName: "rectRow"
            spacing: 10
            Repeater {
                model: ["primary", "success", "warning", "danger", "info", "default", "purple"]
                ZTRectbut {
                    objectName: "rect_" + modelData
                    type: modelData
                    label: modelData.charAt(0).toUpperCase() + modelData.slice(1)
                    price: index === 0 ? "400" : ""
                    width: 124
                    currentState: root.forcedState !== "" ? root.forcedState : "normal"
                }
            }
        }
        Row {
            spacing: 10
            ZTRectbut { objectName: "rectA"; label: "First"; width: 90 }
            ZTRectbut { objectName: "rectB"; label: "Second"; width: 90 }
            ZTRectbut { objectName: "rectC"; label: "Third"; width: 90 }
            ZTRectbut { objectName: "rectNoBorder"; label: "No border"; showBorder: false; type: "success"; width: 110 }
            ZTRectbut { objectName: "rectUnknown"; label: "Unknown"; type: "nonsense"; width: 100 }
        }
        Row {
            spacing: 14
            ButCircleBlack { objectName: "circle"; icon: "\ue813"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
            ButCross { objectName: "cross"; color: "#8a8d93"; colorOver: "#d9534f"; size: 18; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
            ButFontello { objectName: "fontello"; icon: "\ue81b"; label: "Present"; iconColor: "#ffffff"; iconSize: 18; type: "warning"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
            ButFlatBlack { objectName: "flat"; icon: "\ue808"; label: "Vote"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
            ButFlatBlack { objectName: "flatNoLabel"; icon: "\ue808"; label: "Vote"; hideLabel: true; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
            ButSelect { objectName: "select"; type: "info"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
            ButIconLabel { objectName: "iconLabel"; label: "English"; type: "default"; width: 150; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
        }
        Row {
            spacing: 14
            Rectangle {
                width: 150; height: 44; radius: 6; color: "#2b2d33"
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    CameraOffBut { objectName: "camOff"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
                    CameraFlipBut { objectName: "camFlip"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
                    ButSettings { objectName: "settings"; currentState: root.forcedState !== "" ? root.forcedState : "normal" }
                }
            }
            ButLabel {
                objectName: "butLabel"
                width: 90; height: 36
                text: "Smiles"
                font.pixelSize: 15
                color: currentState === "over" ? "#2a6496" : "#428bca"
                currentState: root.forcedState !== "" ? root.forcedState : "normal"
            }
            BaseBut {
                objectName: "baseBut"
                width: 60; height: 36
                Rectangle { anchors.fill: parent; radius: 4; color: "#5bc0de" }
            }
        }
    }
}
