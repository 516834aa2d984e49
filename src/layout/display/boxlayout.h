#pragma once

#include <QList>
#include <QRect>

// Where the room's boxes go: a pure function of the container's size, the number of boxes and
// whether an HTML box is on the stage. The first rectangle is the main box (the current
// broadcast's), the others follow in the container's order.
//
//   const BoxLayout::Result r = BoxLayout::compute(1000, 400, 1, false);
//   r.boxes[0].rect == QRect(140, 0, 720, 400)
//
// Boxes keep their width-to-height ratio between 0.9 and 1.8. Landscape (width / height above
// 1.2) puts the other boxes in a column on the right, portrait in a row below; two boxes stand
// side by side (ratio above 1.6), stacked (height / width above 1.1), beside or below the main
// one while an HTML box is shown, and otherwise the second is a small picture in the bottom
// right corner above the main one. More than four boxes, or an empty container, give nothing.
namespace BoxLayout {

constexpr double MIN_RATE = 0.9;
constexpr double MAX_RATE = 1.8;
constexpr int MAX_BOXES = 4;

struct Box
{
    QRect rect;
    int depth = -1; // stacking depth to set: 0 or 1 in picture in picture, -1 leaves it
};

struct Result
{
    QList<Box> boxes; // empty: nothing is moved
    bool landscape = true;
};

// The two helpers, with every argument cut to an integer first.
int correctWidth(double w, double h, bool lowerBound = true);
int correctHeight(double w, double h, bool lowerBound = true);

Result compute(double W, double H, int n, bool htmlShown);

} // namespace BoxLayout
