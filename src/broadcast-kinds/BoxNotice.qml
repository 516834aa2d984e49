import QtQuick
import ZT.Ui

// A box's clear line in place of its picture.
Text {
    property var box
    visible: text !== ""
    text: box ? box.notice : ""
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    horizontalAlignment: Text.AlignHCenter
    color: "#ffffff"
    font.family: UiStyle.fontFamily
    font.pixelSize: 14
}
