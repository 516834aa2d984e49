pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils
import ZT.Layout.Popup

// The games popup: a row per game type with its picture, rules link, start and (not for the
// cities) buy buttons; a progress text while the list loads, or what went wrong.
ZTPopup {
    id: root
    implicitWidth: 520
    implicitHeight: (content.visible ? content.implicitHeight : loading.implicitHeight)
                    + (popup ? popup.paddingTop + popup.paddingBottom : 76)

    Text {
        id: loading
        objectName: "gamesLoading"
        visible: root.popup && root.popup.state === "loading"
        width: parent.width
        text: root.popup && root.popup.errorText !== "" ? root.popup.errorText
                                                         : (Str.revision, Str.getBase("loading"))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }

    Column {
        id: content
        visible: root.popup && root.popup.state === "normal"
        width: parent.width
        spacing: 8
        Repeater {
            model: root.popup ? root.popup.rows : null
            delegate: Row {
                id: row
                required property var object
                spacing: 10
                height: 36
                Image {
                    objectName: "gamePicture"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    source: row.object.kind === "casino" ? "qrc:/zt/games/casino.png"
                            : row.object.kind === "vic" ? "qrc:/zt/games/quiz.png" : "qrc:/zt/games/cities.png"
                }
                Text {
                    objectName: "title_" + row.object.type
                    width: 150
                    anchors.verticalCenter: parent.verticalCenter
                    text: (Str.revision, row.object.title)
                    textFormat: Text.PlainText
                    color: UiStyle.text
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 14
                }
                ZTRectbut {
                    objectName: "rules_" + row.object.type
                    label: (Str.revision, Str.getBase("rules"))
                    onClicked: root.popup.showRules(row.object.kind)
                }
                ZTRectbut {
                    objectName: "start_" + row.object.type
                    type: "primary"
                    label: (Str.revision, Str.getBase("start_game"))
                    onClicked: root.popup.playGame(row.object.type)
                }
                ZTRectbut {
                    objectName: "buy_" + row.object.type
                    visible: row.object.canBuy && !row.object.owned
                    label: (Str.revision, Str.getBase("buy_game_p", [row.object.price]))
                    onClicked: root.popup.buyGame(row.object.type)
                }
            }
        }
    }
}
