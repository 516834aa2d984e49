#include "ui/overlaysticker.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

OverlaySticker::OverlaySticker(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setCursor(Qt::PointingHandCursor);
}

void OverlaySticker::setImage(const QImage& image)
{
    if (m_image == image)
        return;
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_halo = {};
    resize();
    update();
    emit imageChanged();
}

void OverlaySticker::setOver(bool over)
{
    if (m_over == over)
        return;
    m_over = over;
    setAcceptedMouseButtons(over ? Qt::LeftButton : Qt::NoButton);
    update();
    emit overChanged();
}

void OverlaySticker::setPictureScale(qreal scale)
{
    if (scale <= 0 || m_scale == scale)
        return;
    m_scale = scale;
    resize();
    update();
    emit imageChanged();
}

void OverlaySticker::setHighlightColor(const QColor& c)
{
    if (m_highlight == c)
        return;
    m_highlight = c;
    m_halo = {};
    update();
    emit overChanged();
}

void OverlaySticker::resize()
{
    setImplicitWidth(m_image.width() * m_scale);
    setImplicitHeight(m_image.height() * m_scale);
    setSize(QSizeF(implicitWidth(), implicitHeight()));
}

bool OverlaySticker::opaqueAt(const QImage& image, double mx, double my)
{
    if (image.isNull() || !(mx > 0 && mx < image.width() && my > 0 && my < image.height()))
        return false;
    return qAlpha(image.pixel(int(mx), int(my))) != 0;
}

bool OverlaySticker::contains(const QPointF& point) const
{
    return m_over && opaqueAt(m_image, point.x() / m_scale, point.y() / m_scale);
}

void OverlaySticker::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    const QRectF target(0, 0, width(), height());
    if (m_over) {
        if (m_halo.isNull()) {
            m_halo = QImage(m_image.size(), QImage::Format_ARGB32_Premultiplied);
            m_halo.fill(Qt::transparent);
            QPainter p(&m_halo);
            p.drawImage(0, 0, m_image);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(m_halo.rect(), m_highlight);
        }
        // The silhouette a few pixels round the picture: the highlight.
        constexpr qreal kSpread = 3;
        for (const QPointF d : {QPointF(-kSpread, 0), QPointF(kSpread, 0), QPointF(0, -kSpread), QPointF(0, kSpread)})
            painter->drawImage(target.translated(d), m_halo);
    }
    painter->drawImage(target, m_image);
}

void OverlaySticker::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed(event->position());
}

void OverlaySticker::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
