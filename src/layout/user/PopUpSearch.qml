pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup
import ZT.Layout.User

// Finding users: the field, the sex, age and language pickers, online only, the search
// button, then the found users page by page (or the label of "start" and "empty").
ZTPopup {
    id: root
    readonly property var search: popup
    readonly property string searchState: search ? search.state : "start"
    implicitWidth: 580
    implicitHeight: 560

    Rectangle {
        id: field
        width: parent.width
        height: 36
        radius: 4
        color: "#ffffff"
        border.width: 1
        border.color: input.activeFocus ? UiStyle.link : UiStyle.rule
        TextInput {
            id: input
            objectName: "inputNick"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            selectByMouse: true
            font.family: UiStyle.fontFamily
            font.pixelSize: 15
            color: UiStyle.text
            text: root.search ? root.search.inputNick : ""
            onTextEdited: root.search.inputNick = text
            Keys.onReturnPressed: root.search.enterPressed()
            Keys.onEnterPressed: root.search.enterPressed()
        }
        Text {
            anchors.fill: input
            verticalAlignment: Text.AlignVCenter
            visible: input.text === "" && !input.activeFocus
            text: (Str.revision, Str.getBase("search_hint"))
            textFormat: Text.PlainText
            color: UiStyle.textMuted
            font: input.font
        }
    }

    Row {
        id: filters
        anchors.top: field.bottom
        anchors.topMargin: 10
        spacing: 8
        ZTRectbut {
            objectName: "sexBut"
            type: "default"
            label: root.search ? root.search.sexLabel : ""
            onClicked: root.search.openSexPicker()
        }
        ZTRectbut {
            objectName: "ageBut"
            type: "default"
            label: root.search ? root.search.ageLabel : ""
            onClicked: root.search.openAgePicker()
        }
        ZTRectbut {
            objectName: "langBut"
            type: "default"
            label: root.search ? root.search.langLabel : ""
            onClicked: root.search.openLangPicker()
        }
    }

    Item {
        id: actions
        anchors.top: filters.bottom
        anchors.topMargin: 10
        width: parent.width
        height: 36
        Row {
            id: checkBoxOnline
            objectName: "checkBoxOnline"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle {
                width: 18
                height: 18
                radius: 3
                border.width: 1
                border.color: UiStyle.rule
                color: "#ffffff"
                IconFontello {
                    anchors.centerIn: parent
                    visible: root.search ? root.search.onlineOnly : false
                    text: "\ue812"
                    color: UiStyle.link
                    font.pixelSize: 13
                }
            }
            Text {
                text: (Str.revision, Str.getBase("search_online_only"))
                textFormat: Text.PlainText
                color: UiStyle.text
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
            }
            TapHandler { onTapped: root.search.onlineOnly = !root.search.onlineOnly }
        }
        ZTRectbut {
            objectName: "searchBut"
            anchors.right: parent.right
            type: root.searchState === "loading" ? "default" : "success"
            enabled: root.searchState !== "loading"
            label: (Str.revision, Str.getBase(root.searchState === "loading" ? "search_loading" : "search_button"))
            onClicked: root.search.startSearch()
        }
    }

    Text {
        objectName: "searchLabel"
        anchors.top: actions.bottom
        anchors.topMargin: 40
        width: parent.width
        visible: root.searchState === "start" || root.searchState === "empty"
        text: root.search ? root.search.labelText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }

    ListView {
        id: listComponent
        objectName: "searchList"
        anchors.top: actions.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        visible: root.searchState === "normal" || root.searchState === "loading"
        model: root.search ? root.search.usersList : null
        footer: Item {
            width: ListView.view ? ListView.view.width : 0
            height: root.searchState === "loading" ? 60 : 0
            Preloader {
                objectName: "searchPreloader"
                anchors.centerIn: parent
                visible: root.searchState === "loading"
            }
        }
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool isUser: row.modelData !== null && row.modelData.nick !== undefined
            width: ListView.view ? ListView.view.width : 480
            height: row.isUser ? 70 : 40
            SearchUserItem {
                width: row.width
                visible: row.isUser
                user: row.isUser ? row.modelData : null
                details: row.isUser && root.search ? root.search.details(row.modelData) : ""
            }
            MoreButItem {
                width: row.width
                visible: !row.isUser
                modelData: row.isUser ? null : row.modelData
            }
        }
    }
}
