pragma ComponentBehavior: Bound
import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Moderation
import ZT.Log

// The own private messages: the clear and copy buttons above, the spinner until the first
// page, then the rows page by page with their dividers and the more row.
Item {
    id: root
    property var page: null
    readonly property var rows: root.page ? root.page.allMessages : null
    readonly property string listState: root.rows ? root.rows.state : "loading"

    Row {
        id: bar
        x: 16
        y: 16
        spacing: 8
        ButtonFlat {
            objectName: "clearBut"
            text: (Str.revision, Str.getBase("privs_clear"))
            onClicked: root.page.clearAll()
        }
        ButtonFlat {
            objectName: "copyBut"
            text: (Str.revision, Str.getBase("privs_copy"))
            onClicked: root.page.copyAll()
        }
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
        visible: root.listState === "empty" || root.listState === "error" || (root.rows !== null && root.listState === "normal" && root.rows.count === 0)
        text: (Str.revision, root.listState === "error" ? root.page.errorText : Str.getBase("privs_empty"))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: UiStyle.textMuted
        font.family: UiStyle.fontFamily
        font.pixelSize: 15
    }
    ListView {
        id: list
        objectName: "privsList"
        x: 8
        y: bar.y + bar.height + 12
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
