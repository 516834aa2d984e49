import QtQuick
import ZT.Ui

// The background of the top bar.
Rectangle {
    color: UiStyle.barDark
}
