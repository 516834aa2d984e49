import QtQuick
import ZT.Ui

// The account history's more row: the shared one, its divider naming the page below it.
MoreButRenderer {
    objectName: "moreLogMoney"
}
