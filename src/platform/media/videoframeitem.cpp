/*
 * Draws a source's latest picture as a textured scene graph node. A new picture is requested
 * through the window's pacer, or taken at once without one; takeFrame() then stores it and
 * schedules a repaint, and updatePaintNode() uploads it. In the other direction the item tells the
 * source the size in device pixels at which the picture is drawn, whenever geometry, visibility,
 * window, fill mode or picture size changes it. A picture that arrives at exactly that size is
 * drawn without scaling.
 */
#include "platform/media/videoframeitem.h"

#include "platform/media/framepacer.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace media {

VideoFrameItem::VideoFrameItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

VideoFrameItem::~VideoFrameItem()
{
    // The pacer and the source were both given this item's pointer, so both are told before it
    // goes.
    if (m_pacer)
        m_pacer->forget(this);
    if (m_source)
        m_source->setViewSize(this, {});
}

void VideoFrameItem::setSource(VideoFrameSource* source)
{
    if (source == m_source)
        return;
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source->setViewSize(this, {});
    }
    m_viewSize = QSize();
    m_source = source;
    if (m_source)
        connect(m_source, &VideoFrameSource::frameChanged, this, &VideoFrameItem::sourceFrameChanged);
    takeFrame();
    emit sourceChanged();
}

void VideoFrameItem::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    updateViewSize();
    update();
    emit fillModeChanged();
    // contentRect depends on the fill mode and has frameChanged as its notify signal.
    emit frameChanged();
}

void VideoFrameItem::setMirrored(bool on)
{
    if (on == m_mirrored)
        return;
    m_mirrored = on;
    update();
    emit mirroredChanged();
}

void VideoFrameItem::sourceFrameChanged()
{
    m_pacer = FramePacer::of(window());
    if (m_pacer)
        m_pacer->request(this);
    else
        takeFrame(); // nothing draws it: keep hasFrame and contentRect current
}

void VideoFrameItem::takeFrame()
{
    m_frame = m_source ? m_source->displayFrame() : QImage();
    // The stored image may already be scaled for display, so the picture's own size is asked from
    // the source; the layout is computed from that.
    const QSize size = m_frame.isNull() ? QSize() : QSize(m_source->videoWidth(), m_source->videoHeight());
    if (size != m_frameSize) {
        m_frameSize = size;
        updateViewSize();
    }
    m_frameDirty = true;
    update();
    emit frameChanged();
}

void VideoFrameItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        updateViewSize();
}

void VideoFrameItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && m_pacer) {
        // A picture waiting in the old window's pacer is taken now.
        m_pacer->forget(this);
        m_pacer = nullptr;
        takeFrame();
    }
    // Each of these changes an input of drawnSize(): visibility, the window or its pixel ratio.
    if (change == ItemVisibleHasChanged || change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        updateViewSize();
}

QSize VideoFrameItem::drawnSize() const
{
    if (!m_source || !isVisible() || !window() || width() <= 0 || height() <= 0 || m_frameSize.isEmpty())
        return {};
    QSizeF size(width(), height());
    if (m_fillMode == Fit)
        size = contentRect().size();
    else if (m_fillMode == Cover)
        size = QSizeF(m_frameSize) * std::max(width() / m_frameSize.width(), height() / m_frameSize.height());
    size *= window()->effectiveDevicePixelRatio();
    return QSize(qRound(size.width()), qRound(size.height()));
}

void VideoFrameItem::updateViewSize()
{
    const QSize size = drawnSize();
    if (size == m_viewSize || !m_source)
        return;
    m_viewSize = size;
    m_source->setViewSize(this, size);
}

QRectF VideoFrameItem::contentRect() const
{
    const QRectF box(0, 0, width(), height());
    if (m_frame.isNull() || m_fillMode != Fit || box.isEmpty())
        return box;
    // The smaller scale keeps the whole picture inside: 1920x1080 in 400x300 gives 400x225, placed
    // 37.5 from the top.
    const qreal s = std::min(box.width() / m_frameSize.width(), box.height() / m_frameSize.height());
    const QSizeF size(m_frameSize.width() * s, m_frameSize.height() * s);
    return QRectF(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
}

QSGNode* VideoFrameItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes the old texture when it gets a new one and the last when it is deleted
        // itself.
        node->setOwnsTexture(true);
        // A new node has no texture yet, so the upload is due even if the picture has not changed.
        m_frameDirty = true;
    }
    if (m_frameDirty) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameDirty = false;
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    // A picture already at the size it is drawn at goes up pixel for pixel: a renderer without
    // a GPU then copies it instead of filtering every pixel.
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const bool exact = m_frame.size() == drawnSize();
    QRectF source(0, 0, m_frame.width(), m_frame.height());
    QRectF target = m_fillMode == Stretch ? QRectF(0, 0, width(), height()) : contentRect();
    if (m_fillMode == Cover) {
        // Crop the picture to the item's shape instead of drawing outside the item.
        QSizeF seen(width() * dpr, height() * dpr);
        if (!exact) {
            const qreal s = std::max(width() / m_frame.width(), height() / m_frame.height());
            seen = QSizeF(width() / s, height() / s);
        }
        // drawnSize() rounds, so the item can be a fraction of a pixel larger than the picture;
        // the source rectangle must not reach past the image.
        seen = seen.boundedTo(QSizeF(m_frame.size()));
        source = QRectF(QPointF((m_frame.width() - seen.width()) / 2, (m_frame.height() - seen.height()) / 2), seen);
        if (exact)
            target = QRectF(QPointF(width() - seen.width() / dpr, height() - seen.height() / dpr) / 2, seen / dpr);
    } else if (exact) {
        // The target is sized from the image rather than the item, as the fraction lost in
        // rounding would otherwise bring back scaling.
        const QSizeF size = QSizeF(m_frame.size()) / dpr;
        target = QRectF(target.center() - QPointF(size.width(), size.height()) / 2, size);
    }
    node->setSourceRect(source);
    node->setRect(target);
    // Mirroring only flips texture coordinates, so switching it needs no new upload.
    node->setTextureCoordinatesTransform(m_mirrored ? QSGImageNode::MirrorHorizontally : QSGImageNode::NoTransform);
    return node;
}

} // namespace media
