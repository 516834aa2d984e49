import QtQuick

Rectangle {
    color: "#20232a"
}
