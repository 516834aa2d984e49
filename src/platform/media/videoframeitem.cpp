#include "platform/media/videoframeitem.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace media {

VideoFrameItem::VideoFrameItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void VideoFrameItem::setSource(VideoFrameSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &VideoFrameSource::frameChanged, this, &VideoFrameItem::takeFrame);
    takeFrame();
    emit sourceChanged();
}

void VideoFrameItem::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    update();
    emit fillModeChanged();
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

void VideoFrameItem::takeFrame()
{
    m_frame = m_source ? m_source->currentFrame() : QImage();
    m_frameDirty = true;
    update();
    emit frameChanged();
}

QRectF VideoFrameItem::contentRect() const
{
    const QRectF box(0, 0, width(), height());
    if (m_frame.isNull() || m_fillMode != Fit || box.isEmpty())
        return box;
    const qreal s = std::min(box.width() / m_frame.width(), box.height() / m_frame.height());
    const QSizeF size(m_frame.width() * s, m_frame.height() * s);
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
        node->setOwnsTexture(true);
        m_frameDirty = true;
    }
    if (m_frameDirty) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameDirty = false;
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    QRectF source(0, 0, m_frame.width(), m_frame.height());
    if (m_fillMode == Cover) {
        // Crop the picture to the item's shape instead of drawing outside the item.
        const qreal s = std::max(width() / m_frame.width(), height() / m_frame.height());
        const QSizeF seen(width() / s, height() / s);
        source = QRectF(QPointF((m_frame.width() - seen.width()) / 2, (m_frame.height() - seen.height()) / 2), seen);
    }
    node->setSourceRect(source);
    node->setRect(m_fillMode == Stretch ? QRectF(0, 0, width(), height()) : contentRect());
    node->setTextureCoordinatesTransform(m_mirrored ? QSGImageNode::MirrorHorizontally : QSGImageNode::NoTransform);
    return node;
}

} // namespace media
