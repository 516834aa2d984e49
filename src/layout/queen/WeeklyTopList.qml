pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Layout.Queen

// One weekly top: its title and description over its rows, highest value first.
Column {
    id: root
    property string title: "Title"
    property string description: "Desrc"
    property var usersProvider: null
    spacing: 4
    Text {
        objectName: "topTitle"
        text: root.title
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 14
        font.bold: true
    }
    Text {
        objectName: "topDescription"
        width: root.width
        text: root.description
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
    ListView {
        id: list
        objectName: "topRows"
        width: root.width
        height: contentHeight
        interactive: false
        model: root.usersProvider
        delegate: ZTUserRateItem {
            required property var modelData
            width: list.width
            row: modelData
        }
    }
    Text {
        objectName: "topEmpty"
        visible: list.count === 0
        text: (Str.revision, Str.getBase("weekly_top_empty"))
        textFormat: Text.PlainText
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 12
    }
}
