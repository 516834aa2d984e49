import QtQuick
import ZT.Ui
import ZT.Ui.Buts

// A tile of the coin shop (and of the video-effects popup): a background, the look's
// picture, the coin glyph with the amount, and the price button. The nine coin looks serve
// coin packs, the six effect looks show the coin glyph on their button.
Item {
    id: root
    property string price
    property string coinsAmount
    signal clicked()
    width: 180
    implicitHeight: 210
    state: "coins_01"

    property string picture: "01"
    property bool secondButton: false
    property bool coinOnButton: false

    // The drop shadow, drawn without effects so the software scene graph shows it too.
    Rectangle {
        x: 3
        y: 3
        width: parent.width
        height: parent.height
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    Item {
        anchors.fill: parent
        clip: true
        Image {
            objectName: "tileBackground"
            anchors.fill: parent
            source: "qrc:/zt/shop/bg.png"
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.color: "#E0C98A"
            radius: 6
        }
        Image {
            objectName: "tilePicture"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 14
            width: 120
            height: 90
            source: "qrc:/zt/shop/" + root.picture + ".png"
        }
        Row {
            id: amountRow
            objectName: "amountRow"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 114
            spacing: 4
            IconCoin { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 16 }
            Text {
                objectName: "coinsAmount"
                anchors.verticalCenter: parent.verticalCenter
                text: root.coinsAmount
                textFormat: Text.PlainText
                color: "#B33F00"
                font.family: UiStyle.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
        }
        ZTRectbut {
            objectName: root.secondButton ? "secondButton" : "priceButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            width: 140
            type: root.secondButton ? "warning" : "primary"
            // The effect looks price in coins: the price beside the coin glyph.
            label: root.coinOnButton ? "" : root.price
            price: root.coinOnButton ? root.price : ""
            enabled: root.enabled
            opacity: root.enabled ? 1 : 0.45
            onClicked: root.clicked()
        }
    }

    states: [
        State { name: "coins_01"; PropertyChanges { root.picture: "01" } },
        State { name: "coins_02"; PropertyChanges { root.picture: "02" } },
        State { name: "coins_03"; PropertyChanges { root.picture: "03" } },
        State { name: "coins_04"; PropertyChanges { root.picture: "04" } },
        State { name: "coins_05"; PropertyChanges { root.picture: "05" } },
        State { name: "coins_06"; PropertyChanges { root.picture: "06" } },
        State { name: "coins_07"; PropertyChanges { root.picture: "07" } },
        State { name: "coins_08"; PropertyChanges { root.picture: "08" } },
        State { name: "coins"; PropertyChanges { root.picture: "05"; root.secondButton: true } },
        State { name: "tomato"; PropertyChanges { root.picture: "tomato"; root.coinOnButton: true } },
        State { name: "petals"; PropertyChanges { root.picture: "petails"; root.coinOnButton: true } },
        State { name: "diamonds"; PropertyChanges { root.picture: "diamonds"; root.coinOnButton: true } },
        State { name: "snow"; PropertyChanges { root.picture: "snowball"; root.coinOnButton: true } },
        State { name: "kiss"; PropertyChanges { root.picture: "kissx3"; root.coinOnButton: true } },
        State { name: "noLight"; PropertyChanges { root.picture: "noLight"; root.coinOnButton: true } }
    ]
}
