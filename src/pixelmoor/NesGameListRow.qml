import QtQuick

// One entry of the catalogue's list: a game's row (a click starts it, the cross deletes it),
// or the "more" row at the end.
Item {
    id: row
    property var entry
    readonly property bool isGame: row.entry !== null && row.entry !== undefined && row.entry.stars !== undefined
    height: row.isGame ? gameRow.height : moreRow.height
    GameRenderer {
        id: gameRow
        visible: row.isGame
        width: row.width
        game: row.isGame ? row.entry : null
        onStart: row.entry.start()
        onRemove: row.entry.remove()
    }
    MoreGameRenderer {
        id: moreRow
        visible: !row.isGame
        width: row.width
        loader: row.isGame ? null : row.entry
    }
}
