#pragma once

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

// The picture a painter paints, where a loop of our own may write into it as the raster engine
// would (source-over into 32-bit pixels); null where not. Write through constBits(): bits()
// would detach the painter's own buffer.
inline QImage* directTarget(QPainter* painter)
{
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return image;
}

// x * a / 255 for the four channels of a premultiplied pixel, rounded as the raster engine does.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// The widest loops over pixels a caller may run: sixteen pixels a step with AVX-512 (F, BW and
// VL), eight with AVX2, or one.
enum class PixelLoops {
    Plain,
    Avx2,
    Avx512,
};

// The widest loops the processor has, never wider than `most` (tests ask for narrower ones to
// compare them with the widest).
inline PixelLoops widestLoops(PixelLoops most = PixelLoops::Avx512)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const PixelLoops has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                          && __builtin_cpu_supports("avx512vl")
                                      ? PixelLoops::Avx512
                                  : __builtin_cpu_supports("avx2") ? PixelLoops::Avx2
                                                                   : PixelLoops::Plain;
    return qMin(has, most);
#else
    Q_UNUSED(most);
    return PixelLoops::Plain;
#endif
}
