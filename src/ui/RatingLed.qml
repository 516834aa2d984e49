import QtQuick
import ZT.Ui

// One to five stars for a rating number.
Text {
    property int rating: 0
    text: UiKit.ratingStars(rating)
    textFormat: Text.PlainText
    font.family: UiStyle.iconFont
    font.pixelSize: 13
    color: "#FF9700"
}
