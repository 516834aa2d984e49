import QtQuick
import ZT.Ui

// The search's more row: the kit's more row over the page loader, then the divider of the
// page below it.
MoreButRenderer {
    objectName: "searchMoreRow"
}
