pragma ComponentBehavior: Bound

import QtQuick
import ZT.Layout.Popup

// Stands where a later subsystem draws its view: the slot's own colours, a sketch of
// what goes there and its name.
Rectangle {
    id: root
    property string kind: "general"
    property string caption
    property string layoutState
    color: kind === "chat" ? "#ffffff" : kind === "users" ? "#f3f4f6" : kind === "stream" ? "#101114" : "#e9ebef"

    // camera grid
    Grid {
        visible: root.kind === "general"
        anchors.fill: parent
        anchors.margins: 12
        columns: Math.max(1, Math.floor((width + 10) / 170))
        spacing: 10
        clip: true
        Repeater {
            model: 12
            Rectangle {
                id: cell
                required property int index
                width: 160; height: 132
                radius: 4
                color: "#ffffff"
                border.color: "#d7dae0"
                Rectangle {
                    x: 4; y: 4; width: parent.width - 8; height: 92
                    radius: 3
                    gradient: Gradient {
                        GradientStop { position: 0; color: ["#5b6b8c", "#7a5c8c", "#4c8c7a", "#8c6b4c"][cell.index % 4] }
                        GradientStop { position: 1; color: "#1d1f24" }
                    }
                    CatFace {
                        anchors.centerIn: parent
                        width: 54; height: 48
                        fur: ["#f0a34a", "#9aa3ad", "#e8d5b5", "#8d6e63"][cell.index % 4]
                        mood: cell.index % 5 === 3 ? "sleepy" : "happy"
                    }
                    Rectangle {
                        x: 6; y: 6; width: 34; height: 16; radius: 3
                        color: "#d9534f"
                        Text { anchors.centerIn: parent; text: "LIVE"; color: "white"; font.family: "Roboto"; font.bold: true; font.pixelSize: 9 }
                    }
                }
                Rectangle { x: 8; y: 104; width: 90 - (cell.index % 3) * 14; height: 8; radius: 4; color: "#c9ccd3" }
                Rectangle { x: 8; y: 117; width: 56; height: 6; radius: 3; color: "#e2e4e8" }
            }
        }
    }

    // video area
    Item {
        visible: root.kind === "stream"
        anchors.fill: parent
        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 24, (parent.height - 24) * 4 / 3)
            height: width * 3 / 4
            radius: 4
            gradient: Gradient {
                GradientStop { position: 0; color: "#3a4660" }
                GradientStop { position: 1; color: "#15171c" }
            }
            CatFace { anchors.centerIn: parent; width: parent.width * 0.3; height: width * 0.875 }
            Rectangle {
                x: 10; y: 10; width: 44; height: 20; radius: 3; color: "#d9534f"
                Text { anchors.centerIn: parent; text: "LIVE"; color: "white"; font.family: "Roboto"; font.bold: true; font.pixelSize: 11 }
            }
        }
    }

    // chat lines
    Column {
        visible: root.kind === "chat"
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        clip: true
        Repeater {
            model: 9
            Row {
                id: line
                required property int index
                spacing: 8
                Rectangle { width: 28; height: 28; radius: 14; color: ["#f0a34a", "#5bc0de", "#aa66cc", "#5cb85c"][line.index % 4] }
                Column {
                    spacing: 5
                    Rectangle { width: 60 + (line.index * 17) % 40; height: 8; radius: 4; color: ["#428bca", "#d9534f", "#5cb85c"][line.index % 3] }
                    Rectangle { width: 110 + (line.index * 37) % 120; height: 8; radius: 4; color: "#dfe2e7" }
                }
            }
        }
    }
    Rectangle {
        visible: root.kind === "chat"
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 8
        height: 36; radius: 4
        color: "#f4f5f7"; border.color: "#d7dae0"
    }

    // user rows
    Column {
        visible: root.kind === "users"
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        clip: true
        Repeater {
            model: 14
            Row {
                id: userRow
                required property int index
                spacing: 8
                Rectangle { width: 32; height: 32; radius: 16; color: ["#9aa3ad", "#f0a34a", "#8d6e63", "#5bc0de"][userRow.index % 4] }
                Rectangle {
                    visible: root.layoutState === "normal"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 70 + (userRow.index * 23) % 60; height: 8; radius: 4; color: "#c9ccd3"
                }
            }
        }
    }

    // pages
    Column {
        visible: root.kind !== "general" && root.kind !== "stream" && root.kind !== "chat" && root.kind !== "users"
        anchors.centerIn: parent
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.kind === "timetable" ? "\ue83c" : root.kind === "pageUserNews" ? "\ue840"
                : root.kind === "legions" ? "\ue82a" : "\ue80e"
            font.family: "Fontello"
            font.pixelSize: 56
            color: "#428bca"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.caption
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: 18
            color: "#44474f"
        }
    }
}
