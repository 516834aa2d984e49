/*
 * Paints pictures for Qt Quick with QPainter, either inside an outlined rectangle or ellipse or as
 * a nine-slice bitmap. Setters store a value, signal the change and call update(); paint() later
 * reads the stored members. ImageSimple passes pictures from the loader to
 * BitmapShape::setImage(), while BitmapImageScale reads its own image and leaves the drawing to
 * ScaleBitmap.
 */
#include "ui/bitmapitems.h"

#include "ui/bitmaploadermanager.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

BitmapShape::BitmapShape(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Has no check for an equal value, unlike the other setters, since comparing two images can mean
// comparing their pixels. Each call signals and repaints.
void BitmapShape::setImage(const QImage& img)
{
    m_image = img;
    emit imageChanged();
    update();
}

void BitmapShape::setCircle(bool on)
{
    if (m_circle == on)
        return;
    m_circle = on;
    emit shapeChanged();
    update();
}

void BitmapShape::setFillColor(const QColor& c)
{
    if (m_fill == c)
        return;
    m_fill = c;
    emit shapeChanged();
    update();
}

void BitmapShape::setBorderColor(const QColor& c)
{
    if (m_border == c)
        return;
    m_border = c;
    emit shapeChanged();
    update();
}

void BitmapShape::setBorderWidth(qreal w)
{
    // The comparison is relative, so against a stored 0 only an exact 0 counts as equal and even a
    // very thin border gets through.
    if (qFuzzyCompare(m_borderWidth, w))
        return;
    m_borderWidth = w;
    emit shapeChanged();
    update();
}

void BitmapShape::setBorderOpacity(qreal o)
{
    if (qFuzzyCompare(m_borderOpacity, o))
        return;
    m_borderOpacity = o;
    emit shapeChanged();
    update();
}

void BitmapShape::paint(QPainter* p)
{
    const QRectF r(0, 0, width(), height());
    if (r.isEmpty())
        return;
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    if (m_circle)
        shape.addEllipse(r);
    else
        shape.addRect(r);
    // The fill goes first, so it shows through transparent parts of the picture and stands in
    // while there is none.
    p->fillPath(shape, m_fill);
    if (!m_image.isNull()) {
        p->save();
        p->setClipPath(shape);
        // Stretched to the whole item; the picture's proportions are not kept.
        p->drawImage(r, m_image);
        p->restore();
    }
    if (m_borderWidth > 0 && m_border.alpha() > 0 && m_borderOpacity > 0) {
        QColor c = m_border;
        // The opacity multiplies the colour's own alpha: 0.5 with an opacity of 0.5 gives 0.25.
        c.setAlphaF(c.alphaF() * std::clamp(m_borderOpacity, 0.0, 1.0));
        const qreal half = m_borderWidth / 2;
        p->setPen(QPen(c, m_borderWidth));
        p->setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the width to keep the outline
        // inside the item. With a width of 4 on a 100 by 100 item it runs from 2 to 98 and the
        // stroke covers 0 to 4.
        const QRectF in = r.adjusted(half, half, -half, -half);
        if (m_circle)
            p->drawEllipse(in);
        else
            p->drawRect(in);
    }
}

ImageSimple::ImageSimple(QQuickItem* parent)
    : BitmapShape(parent)
{}

// The load callback captures this object, so the request must be withdrawn before it dies.
ImageSimple::~ImageSimple() { BitmapLoaderManager::unload(m_url, this); }

void ImageSimple::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    BitmapLoaderManager::unload(m_url, this);
    m_url = url;
    emit urlChanged();
    if (url.isEmpty()) {
        setImage(QImage());
        return;
    }
    // A picture that could not be had leaves no older one in its place.
    BitmapLoaderManager::load(url, this, [this](const QImage& img) { setImage(img); });
}

// For a bitmap 30 wide, a grid with left 10 and width 10, and a target 100 wide, the source
// columns are 11, 8 and 11 and the target columns 11, 78 and 11. Rows work the same way.
QList<ScaleBitmap::Slice> ScaleBitmap::slices(const QSizeF& bitmap, const QRect& grid, qreal width, qreal height,
                                              const QPointF& offset)
{
    const qreal sw = std::trunc(bitmap.width()), sh = std::trunc(bitmap.height());
    // The grid's own border pixels belong to the corners and edges.
    const qreal cols[3] = {qreal(grid.left() + 1), qreal(grid.width() - 2), sw - (grid.left() + grid.width()) + 1};
    const qreal rows[3] = {qreal(grid.top() + 1), qreal(grid.height() - 2), sh - (grid.top() + grid.height()) + 1};
    const qreal tcols[3] = {cols[0], width - cols[0] - cols[2], cols[2]};
    const qreal trows[3] = {rows[0], height - rows[0] - rows[2], rows[2]};
    QList<Slice> out;
    qreal sx = 0, tx = 0;
    for (int c = 0; c < 3; ++c) {
        qreal sy = 0, ty = 0;
        for (int r = 0; r < 3; ++r) {
            if (tcols[c] > 0 && trows[r] > 0)
                out.append({QRectF(sx, sy, cols[c], rows[r]), QRectF(tx + offset.x(), ty + offset.y(), tcols[c], trows[r])});
            sy += rows[r];
            ty += trows[r];
        }
        sx += cols[c];
        // Added even when negative, so the last column still ends at the target's edge: at a width
        // of 20 the middle is -2 and is skipped, and the last column starts at 9 and overlaps the
        // first.
        tx += tcols[c];
    }
    return out;
}

void ScaleBitmap::draw(const QImage& bitmap, QPainter* painter, qreal width, qreal height, const QRect& grid,
                       const QRectF& outer, bool smooth)
{
    if (bitmap.isNull() || !painter)
        return;
    const QPointF offset = outer.isNull() ? QPointF() : QPointF(-outer.left(), -outer.top());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    for (const Slice& s : slices(bitmap.size(), grid, width, height, offset)) {
        // slices() checks only the target. A grid of width 2 gives a middle source of 0, which is
        // dropped here.
        if (s.source.width() > 0 && s.source.height() > 0)
            painter->drawImage(s.target, bitmap, s.source);
    }
    painter->restore();
}

BitmapImageScale::BitmapImageScale(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // The grid properties are written straight to their members without a setter, so this signal
    // is what triggers the repaint.
    connect(this, &BitmapImageScale::gridChanged, this, [this] { update(); });
}

void BitmapImageScale::setSource(const QString& s)
{
    if (s == m_source)
        return;
    m_source = s;
    QString path = s;
    if (path.startsWith(QLatin1String("qrc:")))
        path = path.mid(3);
    // "qrc:/a.png" has become ":/a.png", the form QImage opens. If loading fails the image is null
    // and draw() paints nothing.
    m_image = QImage(path);
    emit sourceChanged();
    update();
}

void BitmapImageScale::paint(QPainter* p)
{
    ScaleBitmap::draw(m_image, p, width(), height(), QRect(m_s9X, m_s9Y, m_s9W, m_s9H), {}, true);
}
