pragma ComponentBehavior: Bound
import QtQuick
import ZT.Social
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The smiles panel of the picker: one tile per smile code, in the order of their characters.
Flickable {
    id: panel
    required property var picker
    required property string tab
    clip: true
    contentHeight: smileFlow.height
    flickableDirection: Flickable.VerticalFlick
    Flow {
        id: smileFlow
        objectName: "contentGroup"
        x: 6
        y: 6
        width: parent.width - 12
        spacing: 4
        Repeater {
            model: panel.picker ? panel.picker.smiles : []
            delegate: Item {
                id: smile
                required property string modelData
                objectName: "smile_" + modelData
                width: Math.max(30, wrapper.width + 6)
                height: Math.max(30, wrapper.height + 6)
                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: "#E8F0FA"
                    visible: smileArea.containsMouse
                }
                PictureItem {
                    id: wrapper
                    anchors.centerIn: parent
                    source: "smile_" + smile.modelData
                }
                MouseArea {
                    id: smileArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panel.picker.smileClicked(smile.modelData)
                }
                ToolTipHover { toolTip: smile.modelData }
            }
        }
    }
}
