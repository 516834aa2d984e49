#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A bitmap drawn into a rectangle or an ellipse, with a plain fill under it and an outline.
class BitmapShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(bool circle MEMBER m_circle WRITE setCircle NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fill WRITE setFillColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_border WRITE setBorderColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY shapeChanged)
    Q_PROPERTY(qreal borderOpacity MEMBER m_borderOpacity WRITE setBorderOpacity NOTIFY shapeChanged)
public:
    explicit BitmapShape(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QImage image() const { return m_image; }
    void setImage(const QImage& img);
    bool hasImage() const { return !m_image.isNull(); }
    void setCircle(bool on);
    void setFillColor(const QColor& c);
    void setBorderColor(const QColor& c);
    void setBorderWidth(qreal w);
    void setBorderOpacity(qreal o);

signals:
    void imageChanged();
    void shapeChanged();

protected:
    QImage m_image;
    bool m_circle = false;
    QColor m_fill = Qt::transparent;
    QColor m_border = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_borderOpacity = 1;
};

// An image bound to an address through the picture loader. A new address withdraws the
// old request first, so a late picture of the old address never replaces the new one.
class ImageSimple : public BitmapShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
public:
    explicit ImageSimple(QQuickItem* parent = nullptr);
    ~ImageSimple() override;
    QString url() const { return m_url; }
    void setUrl(const QString& url);

signals:
    void urlChanged();

private:
    QString m_url;
};

// Nine-slice drawing: corners kept, edges stretched along one axis, the middle along both.
class ScaleBitmap
{
public:
    struct Slice
    {
        QRectF source;
        QRectF target;
    };
    // The slices that are drawn for a bitmap of the given size, the grid, a target size and
    // an offset; slices with an empty target are left out.
    static QList<Slice> slices(const QSizeF& bitmap, const QRect& grid, qreal width, qreal height,
                               const QPointF& offset = {});
    static void draw(const QImage& bitmap, QPainter* painter, qreal width, qreal height, const QRect& grid,
                     const QRectF& outer = {}, bool smooth = false);
};

// An embedded bitmap (source: a resource path or address in qrc) drawn by nine slices at
// the item's size.
class BitmapImageScale : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int s9X MEMBER m_s9X NOTIFY gridChanged)
    Q_PROPERTY(int s9Y MEMBER m_s9Y NOTIFY gridChanged)
    Q_PROPERTY(int s9W MEMBER m_s9W NOTIFY gridChanged)
    Q_PROPERTY(int s9H MEMBER m_s9H NOTIFY gridChanged)
public:
    explicit BitmapImageScale(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QString source() const { return m_source; }
    void setSource(const QString& s);

signals:
    void sourceChanged();
    void gridChanged();

private:
    QString m_source;
    QImage m_image;
    int m_s9X = 0, m_s9Y = 0, m_s9W = 0, m_s9H = 0;
};
