pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import ZT.Chat.Panel

// The scrolling list of one room's lines: one renderer per row by its kind, a scroll bar
// always shown. The rules (keeping to the end, the unread count, the clicks) are `render`'s.
Item {
    id: root
    required property ChatRender render

    ListView {
        id: list
        objectName: "dataGroup"
        anchors.fill: parent
        visible: root.render.shown
        interactive: root.render.shown
        clip: true
        focus: false
        activeFocusOnTab: false
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 600
        model: root.render.dataGroup
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: root.render.view = list

        // A busy room cuts its oldest rows in batches while new ones come: the list keeps the
        // renderers of rows it drops and hands them to the next rows instead of destroying
        // and making them again.
        reuseItems: true

        // One renderer per row by its kind. Qt 6.4's qmllint cannot read Qt.labs.qmlmodels'
        // DelegateChooser, so a Loader picks the file; rows already shown keep their items.
        delegate: Loader {
            id: row
            required property var object
            required property int renderer
            // The kind the loaded renderer was made for (-1: none yet).
            property int loadedKind: -1
            width: ListView.view.width
            Component.onCompleted: choose()
            ListView.onReused: choose()

            function choose() {
                // A line's renderer of the same kind takes the new row; the others keep state
                // of their own and are made anew.
                if (item && loadedKind === renderer
                        && (renderer === ChatRender.AuthorRenderer || renderer === ChatRender.SystemRenderer)) {
                    item.object = object
                    return
                }
                loadedKind = renderer
                const props = { "render": root.render, "object": row.object }
                switch (row.renderer) {
                case ChatRender.AuthorRenderer:
                    setSource(Qt.resolvedUrl("ChatRenderBlock.qml"), props)
                    break
                case ChatRender.SystemRenderer:
                    setSource(Qt.resolvedUrl("ChatRenderSystemBlock.qml"), props)
                    break
                case ChatRender.ServicesRenderer:
                    setSource(Qt.resolvedUrl("TVServicesPackRender.qml"), props)
                    break
                case ChatRender.JoinRequestRenderer:
                    if (root.render.joinRequestView.toString() !== "") // qmllint disable type
                        setSource(root.render.joinRequestView, { "row": row.object, "render": root.render })
                    else
                        source = ""
                    break
                default:
                    source = ""
                }
            }
        }
    }
}
