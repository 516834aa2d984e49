import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Achievements

// The full card: the icon, the title and text, the reward and the progress gauge of a level
// in progress. In button mode a click opens the user's achievements at this card.
Item {
    id: root
    property AchieveRendererData card: null
    property bool buttonMode: false
    property bool isOver: false
    readonly property bool divider: root.card !== null && root.card.look === "etc1"
    readonly property bool inProgress: root.card !== null && root.card.maxVal !== undefined
                                       && root.card.maxVal !== null && root.card.maxVal !== 0
                                       && root.card.showDescription
    readonly property string picture: root.card ? root.card.fullPicture : ""
    implicitHeight: root.divider ? title.implicitHeight + 12 : Math.max(64, texts.implicitHeight) + 12

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 6
        visible: !root.divider
        color: root.isOver ? "#eef3fa" : "#ffffff"
        border.color: UiStyle.rule
    }

    Image {
        id: icon
        objectName: "icon"
        x: 8
        y: 6
        width: 56
        height: root.divider ? 0 : 56
        visible: !root.divider
        source: root.picture
        sourceSize.width: 112
        sourceSize.height: 112
        fillMode: Image.PreserveAspectFit
    }

    Column {
        id: texts
        x: root.divider ? 8 : 74
        y: 6
        width: root.width - x - 10
        spacing: 3
        Text {
            id: title
            objectName: "title"
            width: parent.width
            text: (Str.revision, root.card ? root.card.getTitle(root.card.state, root.card.lvl) : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: root.divider ? UiStyle.textMuted : UiStyle.text
            font.family: UiStyle.fontFamily
            font.pixelSize: root.divider ? 13 : 14
            font.bold: true
        }
        Text {
            objectName: "text"
            width: parent.width
            visible: text !== ""
            text: (Str.revision, root.card ? root.card.getText(root.card.state, root.card.value) : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UiStyle.textMuted
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Text {
            objectName: "rewardMoney"
            visible: root.inProgress && root.card.reward !== undefined && root.card.reward !== null
            text: (Str.revision, visible ? Str.getBase("ach_reward", [Str.formNum(root.card.reward)]) : "")
            textFormat: Text.PlainText
            color: "#b97f00"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }
        Item {
            id: gauge
            objectName: "gauge"
            visible: root.inProgress
            width: Math.min(parent.width, 220)
            height: visible ? 14 : 0
            Image {
                anchors.fill: parent
                source: "qrc:/zt/achievements/gauge_frame.png"
            }
            Image {
                objectName: "gaugeFill"
                x: 2
                y: 2
                height: parent.height - 4
                width: root.inProgress ? (parent.width - 4) * Math.max(0, Math.min(1, Number(root.card.value) / Number(root.card.maxVal))) : 0
                source: "qrc:/zt/achievements/gauge.png"
                fillMode: Image.Stretch
            }
            Text {
                anchors.centerIn: parent
                text: root.inProgress ? Str.formNum(root.card.value) + " / " + Str.formNum(root.card.maxVal) : ""
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 10
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.buttonMode && root.card && root.card.user ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: if (root.card && !root.card.showDescription) root.isOver = true
        onExited: if (root.card && !root.card.showDescription) root.isOver = false
        onClicked: if (root.buttonMode && root.card) root.card.openPopup()
    }
}
