import QtQuick
import ZT.Ui

// The mailbox's more row: the kit's more row over the page loader.
MoreButRenderer {
    objectName: "moreLettersRow"
}
