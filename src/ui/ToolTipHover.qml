import QtQuick
import ZT.Ui

// Put inside any item to give it a tooltip: ToolTipHover { toolTip: "..." }.
HoverHandler {
    property string toolTip
    onHoveredChanged: hovered ? ToolTipManager.enter(parent, toolTip, point.scenePosition)
                              : ToolTipManager.leave(parent)
}
