#pragma once

// The pets' pictures blended straight into the window's picture: whole-pixel, untransformed
// source-over, exactly as QPainter::drawImage gives it, but reading only each row's span of
// pixels that are not fully transparent (found once per clip), with a blend that costs the
// pets' sixteen pictures a frame a quarter fewer instructions than the raster engine's.
//
//   const std::vector<PetRowSpan> spans = petRowSpans(frame);   // once per picture
//   petBlit(window, frame, frame.rect(), {40, 60}, clipRect, spans.data());

#include "ui/directdraw.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <vector>

// The pixels of one row of a picture that are not fully transparent lie in [from, to).
struct PetRowSpan
{
    quint16 from = 0;
    quint16 to = 0;
};

// One span a row of an ARGB32_Premultiplied picture (of less than 65536 pixels a row).
std::vector<PetRowSpan> petRowSpans(const QImage& picture);

// `source` of `picture` (ARGB32_Premultiplied) drawn at `at` over `target` (RGB32 or
// ARGB32_Premultiplied), only within `clip` (target pixels). `spans` holds a span per row of
// `picture`, or is null (every row whole). False, drawing nothing, for formats it does not take.
bool petBlit(QImage& target, const QImage& picture, const QRect& source, QPoint at, const QRect& clip,
             const PetRowSpan* spans);

// Tests compare the processor's widest loop with narrower ones: the loops used are the widest
// the processor has up to `most`.
void petBlitUseLoops(PixelLoops most);
