import QtQuick
import ZT.Ui.Buts

// The rectangular text button: caption, optional picture and price with the coin sign, on
// a background painted in one of the seven colour types.
BaseBut {
    id: root
    property string label
    property string price
    property int priceWidth: 0
    property bool coinVisible: true
    property url image
    property real imageScale: 1
    property bool showBorder: true
    property alias type: paint.type
    readonly property alias lblPrice: priceText
    readonly property color textColor: paint.textColor
    readonly property alias painter: paint

    declaredStates: ["normal", "over", "down"]
    implicitHeight: 36
    implicitWidth: Math.max(row.implicitWidth + 32, 36)

    ZTRectbutLogic {
        id: paint
        currentState: root.currentState
    }
    Component.onCompleted: paint.initialized = true
    onWidthChanged: if (paint.initialized) paint.updateBG()
    onHeightChanged: if (paint.initialized) paint.updateBG()

    Rectangle {
        objectName: "rectbutBorder"
        anchors.fill: parent
        color: root.showBorder ? paint.borderColor : paint.fillColor
        Rectangle {
            objectName: "rectbutFill"
            anchors.fill: parent
            anchors.margins: root.showBorder ? 1 : 0
            color: paint.fillColor
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.image.toString() !== "" // qmllint disable type
            source: root.image
            scale: root.imageScale
        }
        Text {
            objectName: "rectbutLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: root.label
            textFormat: Text.PlainText
            color: paint.textColor
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: 14
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.price !== ""
            spacing: 3
            Text {
                id: priceText
                objectName: "rectbutPrice"
                anchors.verticalCenter: parent.verticalCenter
                width: root.priceWidth > 0 ? root.priceWidth : implicitWidth
                text: root.price
                textFormat: Text.PlainText
                color: paint.textColor
                font.family: "Roboto"
                font.weight: Font.Bold
                font.pixelSize: 14
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.coinVisible
                text: "\ue823"
                color: "#ffd24a"
                style: Text.Outline
                styleColor: "#8a6a10"
                font.family: "Fontello"
                font.pixelSize: 15
            }
        }
    }
}
