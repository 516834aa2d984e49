pragma ComponentBehavior: Bound

import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Moderation
import ZT.Log

// One user's account history: the title and the copy button above, the spinner until the
// first page, then the rows page by page with their dividers and the more row.
Item {
    id: root
    property var page: null
    readonly property var rows: root.page ? root.page.allMessages : null
    readonly property string listState: root.rows ? root.rows.state : "loading"

    Text {
        id: title
        objectName: "logTitle"
        x: 16
        y: 16
        width: parent.width - copyBut.width - 48
        elide: Text.ElideRight
        text: root.page ? root.page.title : ""
        textFormat: Text.PlainText
        color: UiStyle.text
        font.family: UiStyle.fontFamily
        font.pixelSize: 18
    }
    ButtonFlat {
        id: copyBut
        objectName: "copyBut"
        anchors.right: parent.right
        // Clear of the popup's close button in the corner.
        anchors.rightMargin: 56
        anchors.verticalCenter: title.verticalCenter
        text: (Str.revision, Str.getBase("money_log_copy"))
        onClicked: root.page.copyAll()
    }
    Preloader {
        objectName: "preloader"
        anchors.centerIn: parent
        visible: root.listState === "loading"
    }
    Text {
        objectName: "emptyTxt"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: root.listState === "empty" || root.listState === "error"
        text: (Str.revision, root.listState === "error" ? root.page.errorText : Str.getBase("money_log_empty"))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
    ListView {
        id: list
        objectName: "logList"
        x: 8
        y: title.y + title.height + 12
        width: parent.width - 16
        height: parent.height - y - 8
        clip: true
        visible: root.listState === "normal"
        model: root.rows
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool isLine: row.modelData !== null && row.modelData.state === undefined
            width: ListView.view ? ListView.view.width : 400
            height: row.isLine ? line.height : more.height
            PrivMessageLogRenderer {
                id: line
                visible: row.isLine
                width: row.width
                modelData: row.isLine ? row.modelData : null
            }
            MoreItemRendererLogMoney {
                id: more
                visible: !row.isLine
                width: row.width
                modelData: row.isLine ? null : row.modelData
            }
        }
    }
}
