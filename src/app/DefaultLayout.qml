import QtQuick

Rectangle {
    color: "#f4f4f4"
}
