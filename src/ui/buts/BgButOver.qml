import QtQuick

// The over-and-down colours of a background type.
BgBut {
    over: true
}
