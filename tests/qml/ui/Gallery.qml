import QtQuick
import QtQuick.Layouts
import ZT.Ui
import ZT.Utils

// Every widget of the kit on one page, as the client shows them.
Rectangle {
    id: page
    width: 1440
    height: 1000
    color: "#EEF0F3"

    readonly property var users: galleryUsers

    component Card: Rectangle {
        id: card
        property string title
        default property alias body: inner.data
        color: "#FFFFFF"
        radius: 6
        border.color: "#DFE2E6"
        implicitHeight: inner.implicitHeight + 56
        Text {
            x: 16; y: 12
            text: card.title
            textFormat: Text.PlainText
            color: "#5C6370"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
            font.weight: Font.Bold
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 0.6
        }
        ColumnLayout {
            id: inner
            x: 16; y: 40
            width: card.width - 32
            spacing: 8
        }
    }
    component Caption: Text {
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 11
    }

    // --- top bar ---------------------------------------------------------------------------
    ButTopBarBg {
        id: bar
        width: parent.width
        height: 48
        Row {
            x: 16
            height: parent.height
            spacing: 10
            IconFontello { anchors.verticalCenter: parent.verticalCenter; text: "\ue80e"; color: "#E8473A"; font.pixelSize: 22 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Live"
                color: "#FFFFFF"
                font.family: UiStyle.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
        Row {
            anchors.right: parent.right
            height: parent.height
            ButTopBarSearch { height: 48 }
            ButTopBarSettings { id: hoverTab; objectName: "hoverTab"; height: 48 }
            ButTopBarShop {
                height: 48
                label: "\ue823  " + Str.getBase("ui_shop")
                implicitWidth: 140
            }
            TabBlackFullscreen { width: 48; height: 48 }
        }
        Component.onCompleted: hoverTab.logic.pointerEnter()
    }

    RowLayout {
        anchors.top: bar.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        spacing: 16

        // --- column 1: users -----------------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: 400
            Layout.alignment: Qt.AlignTop
            spacing: 16

            Card {
                title: "Users: avatar and nick"
                Layout.fillWidth: true
                Repeater {
                    model: page.users
                    RowLayout {
                        required property var modelData
                        required property int index
                        spacing: 10
                        Avatar {
                            objectName: index === 0 ? "tipTarget" : ""
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            user: modelData
                            ToolTipHover { toolTip: "Open the actions for " + modelData.nick }
                        }
                        ColumnLayout {
                            spacing: 0
                            ZTUserNick { user: modelData }
                            Caption {
                                text: modelData.isAnonim ? "anonymous: the question mark, whatever the role"
                                    : modelData.id === "queen" ? "queen · online"
                                    : modelData.id === "king" ? "king · online"
                                    : modelData.id === "sheriff" ? "sheriff · online"
                                    : modelData.id === "moder" ? "moderator · offline"
                                    : (modelData.online ? "online" : "offline") + " · fame level " + modelData.icon.replace("fame_", "")
                                    + (modelData.isPro ? " · PRO" : "")
                            }
                        }
                    }
                }
            }

            Card {
                title: "Nicks on the video area"
                Layout.fillWidth: true
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    radius: 4
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#1F2226" }
                        GradientStop { position: 1; color: "#2E3238" }
                    }
                    Column {
                        x: 12; y: 10
                        spacing: 6
                        UserNickForBlack { user: page.users[0] }
                        UserNickForBlack { user: page.users[1] }
                        UserNickForBlack { user: page.users[3] }
                    }
                    BandEqualizer {
                        id: bars
                        objectName: "bars"
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        width: 320
                        height: maxSize
                        bands: 40
                        maxSize: 80
                        minSize: 1
                        bandWidth: 8
                        gap: 2
                        color: "#8A94A3"
                        opacity: 0.85
                    }
                }
            }
        }

        // --- column 2: lists -----------------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: 440
            Layout.alignment: Qt.AlignTop
            spacing: 16

            Card {
                title: "User list with a paged more row"
                Layout.fillWidth: true
                ListView {
                    id: friends
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48 * 4 + 40 + 48 * 2 + 40
                    interactive: false
                    model: [page.users[0], page.users[1], page.users[2], page.users[3], {state: "page", page: 2},
                            page.users[6], page.users[7], {state: "normal", page: 0, load: function () {}}]
                    delegate: Loader {
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        sourceComponent: modelData.state !== undefined ? moreRow : userRow
                        Component {
                            id: userRow
                            ZTFriendItem { itemData: modelData }
                        }
                        Component {
                            id: moreRow
                            MoreButRenderer {
                                modelData: parent ? parent.modelData : null
                            }
                        }
                    }
                }
            }

            Card {
                title: "Pack tabs, switch and play line"
                Layout.fillWidth: true
                Row {
                    spacing: 0
                    Repeater {
                        model: ["\ue805", "\ue81b", "\ue808", "\ue80c"]
                        ChatTabGroup {
                            required property string modelData
                            required property int index
                            tabState: index === 0 ? "selected" : "normal"
                            IconFontello {
                                anchors.centerIn: parent
                                text: modelData
                                font.pixelSize: 24
                                color: index === 0 ? "#FFFFFF" : "#5C6370"
                            }
                            Component.onCompleted: if (index === 1) logic.pointerEnter()
                        }
                    }
                }
                Caption { text: "selected · over · normal · normal" }
                RowLayout {
                    spacing: 12
                    Switch { isTurnedOn: true }
                    Caption { text: "Invisible for others" }
                    Item { Layout.preferredWidth: 16 }
                    Switch { isTurnedOn: false }
                    Caption { text: "Sounds" }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    IconFontello { text: "\ue83d"; font.pixelSize: 18; color: "#2B2D31" }
                    PlayLine { Layout.fillWidth: true; percent: 0.34; bufferPercent: 0.45 }
                    Caption { text: "12:41 / 37:05" }
                }
            }

            Card {
                title: "Popups"
                Layout.fillWidth: true
                RowLayout {
                    spacing: 16
                    PopUpList {
                        Layout.preferredWidth: 200
                        Layout.preferredHeight: 200
                        title: "Country"
                        currentIndex: 1
                        dataProvider: [{label: "Russia", value: "ru"}, {label: "Ukraine", value: "ua"},
                                       {label: "Kazakhstan", value: "kz"}, {label: "Germany", value: "de"}]
                    }
                    PopUpPreloader {
                        Layout.preferredWidth: 192
                        Layout.preferredHeight: 200
                        text: "Loading the game, please wait..."
                    }
                }
            }
        }

        // --- column 3: small widgets ---------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 16

            Card {
                title: "Stars, coins, links and spinner"
                Layout.fillWidth: true
                Row {
                    spacing: 18
                    Repeater {
                        model: [1, 4, 7, 10, 12]
                        Column {
                            required property int modelData
                            spacing: 2
                            RatingLed { rating: modelData }
                            Caption { text: "rating " + modelData }
                        }
                    }
                }
                Delimetr { }
                Row {
                    spacing: 6
                    IconCoin { font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Str.formNum(12500)
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: UiStyle.text
                    }
                    Item { width: 20; height: 1 }
                    Link { anchors.verticalCenter: parent.verticalCenter; text: "Buy coins"; font.underline: true }
                    ButtonFlat { anchors.verticalCenter: parent.verticalCenter; text: "Not now" }
                }
                Row {
                    spacing: 14
                    Preloader { }
                    Preloader { color: "#1E6FB8" }
                    Caption { anchors.verticalCenter: parent.verticalCenter; text: "spinners" }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: [0xE800, 0xE801, 0xE802, 0xE803, 0xE804, 0xE805, 0xE806, 0xE807, 0xE808, 0xE809,
                                0xE80A, 0xE80B, 0xE80C, 0xE80D, 0xE80E, 0xE80F, 0xE810, 0xE811, 0xE812, 0xE813,
                                0xE814, 0xE818, 0xE81B, 0xE81C, 0xE823, 0xE82A, 0xE83C, 0xE83D, 0xE840, 0xE843]
                        IconFontello {
                            required property int modelData
                            text: UiKit.glyph(modelData)
                            font.pixelSize: 18
                            color: "#3D4148"
                        }
                    }
                }
            }

            Card {
                title: "Flags and nick icons"
                Layout.fillWidth: true
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: ["ru", "ua", "by", "kz", "de", "fr", "it", "es", "gb", "us", "br", "jp", "kr", "zh",
                                "tr", "in", "il", "ge", "am", "az", "ca", "au", "se", "fi", "no", "dk", "pl", "cz"]
                        Image { required property string modelData; source: UiKit.flagUrl(modelData) }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: ["fame_0", "fame_1", "fame_2", "fame_3", "fame_4", "fame_5", "fame_6", "fame_7",
                                "fame_8", "fame_9", "fame_10", "fame_11", "fame_12", "fame_13", "chat_moder_perm",
                                "chat_moder_sherif", "chat_admin", "crown_18x16", "king_18x16", "question_white",
                                "cat_chat_icon", "pet_chat_icon"]
                        Image { required property string modelData; source: UiKit.iconUrl(modelData) }
                    }
                }
            }

            Card {
                title: "Paper panels"
                Layout.fillWidth: true
                ButtonBarTop {
                    Layout.fillWidth: true
                    Text { text: "Friends"; font.family: UiStyle.fontFamily; font.pixelSize: 15; font.weight: Font.Medium; color: UiStyle.text }
                    Item { Layout.fillWidth: true }
                    ButtonFlat { text: "Fans" }
                    ButtonFlat { text: "Subscriptions" }
                }
                PaperSeamTopH {
                    Layout.fillWidth: true
                    Text { text: "Letters"; font.family: UiStyle.fontFamily; font.pixelSize: 18; font.weight: Font.Medium; color: UiStyle.text }
                    Item { Layout.fillWidth: true }
                    Link { text: "Write a letter" }
                }
                PaperGrayV {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Nobody has written to you yet. Letters from other users will appear here."
                        font.family: UiStyle.fontFamily
                        font.pixelSize: 13
                        color: UiStyle.textMuted
                    }
                    RowLayout {
                        spacing: 12
                        Illustration { Layout.preferredWidth: 96; Layout.preferredHeight: 60; source: UiKit.flagUrl("ru") }
                        ImageSimple { Layout.preferredWidth: 60; Layout.preferredHeight: 60; url: page.users[2].avatar }
                        BitmapImageScale {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 60
                            source: "qrc:/zt/ui/panel.png"
                            s9X: 8; s9Y: 8; s9W: 8; s9H: 8
                            Text {
                                anchors.centerIn: parent
                                text: "A nine-slice panel"
                                font.family: UiStyle.fontFamily
                                font.pixelSize: 12
                                color: UiStyle.textMuted
                            }
                        }
                    }
                }
                ButtonBarBottom {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    ButtonFlat { text: "Cancel" }
                    Link { text: "Send"; font.weight: Font.Bold }
                }
            }
        }
    }

}
