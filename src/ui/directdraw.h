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
