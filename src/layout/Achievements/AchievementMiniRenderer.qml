import QtQuick
import ZT.Layout.Achievements

// The small icon: a 54 px cell whose picture grows under the pointer; a click opens the
// user's achievements at this card.
Item {
    id: root
    property AchieveRendererData card: null
    property bool over: false
    width: 54
    height: 54

    Image {
        id: image
        objectName: "image"
        anchors.centerIn: parent
        width: root.over ? 50 : 45
        height: width
        source: root.card ? root.card.miniPicture : ""
        sourceSize.width: 100
        sourceSize.height: 100
        fillMode: Image.PreserveAspectFit
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: root.over = true
        onExited: root.over = false
        onClicked: if (root.card) root.card.openPopup()
    }
}
