/*
 * Computes where up to MAX_BOXES boxes go in a W by H area, as whole-pixel rectangles. compute
 * picks landscape or portrait, then an arrangement by box count, proportions and whether HTML is
 * shown. correctWidth and correctHeight keep each box's width-to-height ratio within limits, and
 * the group is centred in what is left.
 */
#include "layout/display/boxlayout.h"

#include <cmath>

namespace BoxLayout {

namespace {
int cut(double v) { return int(std::trunc(v)); }

// The small box in the bottom right corner, 4:3, W / 2.7 wide and at most H / 2.5 high.
QRect cornerBox(double W, double H)
{
    // For 1000 x 650 the width is 370 and the height 277, above the limit of 260, so the box
    // becomes 346 x 260 at (654, 390).
    int bw = cut(W / 2.7);
    int bh = cut(bw * 3.0 / 4.0);
    if (bh > H / 2.5) {
        bh = cut(H / 2.5);
        bw = cut(bh * 4.0 / 3.0);
    }
    return QRect(cut(W) - bw, cut(H) - bh, bw, bh);
}
} // namespace

int correctWidth(double wIn, double hIn, bool lowerBound)
{
    int w = cut(wIn);
    const int h = cut(hIn);
    // Returns before the division below when there is no height.
    if (h <= 0)
        return w;
    const double r = double(w) / h;
    if (r > MAX_RATE)
        w = cut(h * MAX_RATE);
    else if (lowerBound && r < MIN_RATE)
        w = cut(h * MIN_RATE);
    return w;
}

int correctHeight(double wIn, double hIn, bool lowerBound)
{
    const int w = cut(wIn);
    int h = cut(hIn);
    if (h <= 0)
        return h;
    // The width stays fixed here: a box that is too wide gets taller, and with lowerBound one that
    // is too narrow gets lower.
    const double r = double(w) / h;
    if (r > MAX_RATE)
        h = cut(w / MAX_RATE);
    else if (lowerBound && r < MIN_RATE)
        h = cut(w / MIN_RATE);
    return h;
}

Result compute(double W, double H, int n, bool htmlShown)
{
    Result r;
    // Bad sizes or counts give a result without boxes.
    if (W <= 0 || H <= 0 || n < 1 || n > MAX_BOXES)
        return r;
    const int iW = cut(W);
    const int iH = cut(H);
    // Depth stays -1 for boxes that lie side by side; 0 and 1 are used only where the corner box
    // overlaps the main one.
    auto add = [&r](int x, int y, int w, int h, int depth = -1) { r.boxes.append({QRect(x, y, w, h), depth}); };
    // The limit itself counts as portrait: 1200 x 1000 is not landscape.
    r.landscape = W / H > 1.2;

    if (r.landscape) {
        if (n == 1) {
            const int mw = correctWidth(W, H, false);
            // Rounds half up, unlike the other offsets, which are cut: 5 spare pixels give 3 here.
            add(int(std::floor((W - mw) / 2 + 0.5)), 0, mw, iH);
        } else if (n == 2 && W / H > 1.6) {
            const int mw = correctWidth(W / 2, H, false);
            const int x = cut((W - 2.0 * mw) / 2);
            add(x, 0, mw, iH);
            add(x + mw, 0, mw, iH);
        } else if (n == 2 && !htmlShown) {
            const int mw = correctWidth(W, H, false);
            add(cut((W - mw) / 2), 0, mw, iH, 0);
            const QRect c = cornerBox(W, H);
            add(c.x(), c.y(), c.width(), c.height(), 1);
        } else {
            // A column on the right: one box beside an HTML box, two or three others.
            const int bh = cut(H / (n == 4 ? 3 : 2));
            // The column's width comes first, since its lower bound may widen it; the main box
            // then gets the rest.
            const int bw = correctWidth(W / 3.5, bh);
            const int mw = correctWidth(W - bw, H, false);
            const int x = cut((W - mw - bw) / 2.0);
            add(x, 0, mw, iH);
            // With four boxes and a height of 700, bh is 233 and the column starts at 0, 233 and
            // 466, leaving one pixel below.
            for (int i = 1; i < n; ++i)
                add(x + mw, (i - 1) * bh, bw, bh);
        }
        return r;
    }

    if (n == 1) {
        const int mh = correctHeight(W, H, false);
        add(0, cut((H - mh) / 2), iW, mh);
    } else if (n == 2 && H / W > 1.1) {
        const int mh = correctHeight(W, H / 2, false);
        const int y = cut((H - 2.0 * mh) / 2);
        add(0, y, iW, mh);
        add(0, y + mh, iW, mh);
    } else if (n == 2 && !htmlShown) {
        const int mh = correctHeight(W, H, false);
        add(0, cut((H - mh) / 2), iW, mh, 0);
        const QRect c = cornerBox(W, H);
        add(c.x(), c.y(), c.width(), c.height(), 1);
    } else {
        // A row below: one box beside an HTML box, two or three others.
        const int bw = cut(W / (n == 4 ? 3 : 2));
        // The row's height is settled before the main box, which takes what remains above it.
        const int bh = correctHeight(bw, H / 3.5);
        const int mh = correctHeight(W, H - bh, false);
        const int y = cut((H - mh - bh) / 2.0);
        add(0, y, iW, mh);
        for (int i = 1; i < n; ++i)
            add((i - 1) * bw, y + mh, bw, bh);
    }
    return r;
}

} // namespace BoxLayout
