pragma ComponentBehavior: Bound

import QtQuick
import ZT.Layout.Popup
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The city picker: the country button, the search field and the cities found.
ZTPopup {
    id: root
    readonly property var model: popup
    implicitWidth: 300
    implicitHeight: 500
    state: model ? model.state : "empty"

    Connections {
        target: root.model
        function onClearSearch() { input.text = "" }
    }

    Column {
        id: column
        width: parent.width
        spacing: 10
        ZTRectbut {
            objectName: "countryButton"
            width: parent.width
            type: "default"
            label: root.model && root.model.countryName !== "" ? root.model.countryName
                                                                : (Str.revision, Str.getBase("select_country"))
            onClicked: root.model.openCountries()
        }
        Rectangle {
            width: parent.width
            height: 38
            radius: 4
            border.width: 1
            border.color: input.activeFocus ? "#428bca" : "#c9ccd3"
            TextInput {
                id: input
                objectName: "input"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: TextInput.AlignVCenter
                maximumLength: 60
                clip: true
                selectByMouse: true
                font.family: UiStyle.fontFamily
                font.pixelSize: 15
                color: "#2b2d33"
                onTextEdited: root.model.search(text)
            }
            Text {
                anchors.fill: input
                verticalAlignment: Text.AlignVCenter
                visible: input.text.length === 0
                text: (Str.revision, Str.getBase("city_search_hint"))
                textFormat: Text.PlainText
                color: "#9a9ea8"
                font.family: UiStyle.fontFamily
                font.pixelSize: 15
            }
        }
    }
    ListView {
        id: cities
        objectName: "cities"
        anchors.top: column.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: root.state === "normal"
        model: root.model ? root.model.listCities : null
        delegate: Item {
            id: row
            required property int index
            required property string label
            width: ListView.view.width
            height: 40
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: -1
                color: area.containsMouse ? "#EEEEEE" : "#FFFFFF"
                border.color: area.containsMouse ? "#DDDDDD" : "#EDEEF0"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 14
                width: parent.width - 28
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.chooseCity(row.index)
            }
        }
    }
    Preloader {
        objectName: "spinner"
        anchors.top: column.bottom
        anchors.topMargin: 30
        anchors.horizontalCenter: parent.horizontalCenter
        showed: root.state === "loading"
    }
}
