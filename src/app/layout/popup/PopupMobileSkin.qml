import QtQuick
import ZT.Ui.Buts

// The default skin of popups: background, title, content area and the close cross.
Item {
    id: skin
    property var host: null   // the ZTPopup view
    property alias contentGroup: contentGroup
    property alias contentData: contentGroup.data
    readonly property var model: host ? host.popup : null

    Rectangle {
        id: background
        objectName: "popupBackground"
        anchors.fill: parent
        radius: 6
        color: skin.model ? skin.model.backgroundColorName : "#fbfbfb"
        border.width: 1
        border.color: "#d9d9d9"
    }
    Text {
        id: titleLbl
        objectName: "popupTitle"
        anchors.left: parent.left
        anchors.right: cross.left
        anchors.leftMargin: skin.model ? skin.model.paddingLeft : 24
        anchors.top: parent.top
        anchors.topMargin: 16
        text: skin.model ? skin.model.title : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: "Roboto"
        font.weight: Font.Medium
        font.pixelSize: 18
        color: "#2b2d33"
    }
    Item {
        id: contentGroup
        objectName: "contentGroup"
        anchors.fill: parent
        anchors.leftMargin: skin.model ? skin.model.paddingLeft : 24
        anchors.rightMargin: skin.model ? skin.model.paddingRight : 24
        anchors.topMargin: skin.model ? skin.model.paddingTop : 52
        anchors.bottomMargin: skin.model ? skin.model.paddingBottom : 24
    }
    Rectangle {
        id: ellipse
        anchors.centerIn: cross
        width: 28
        height: 28
        radius: 14
        visible: cross.visible
        color: cross.currentState === "normal" ? "#efefef" : "#e2e2e2"
    }
    ButCross {
        id: cross
        objectName: "closeCross"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        size: 12
        color: "#8a8d93"
        colorOver: "#2b2d33"
        visible: !(skin.model && skin.model.hideCloseBut)
        onClicked: if (skin.model) skin.model.hide()
    }
}
