#pragma once

// A picture over the video that takes the pointer only where it is drawn: `contains()` tests
// the picture's alpha at the point taken back to the picture's own (unscaled) pixels, and
// only while `over` is set, so a press on a transparent part, or on a sticker that is not
// highlighted, reaches what lies below. The item is the picture times `pictureScale`.
//
//   OverlaySticker {                       // QML; a layer decides which sticker is `over`
//       image: model.image; over: model.over
//       x: model.left; y: model.top
//       onPressed: (pos) => layer.press(model.object, pos.x, pos.y)   // pos in item pixels
//   }
//   OverlaySticker::opaqueAt(image, mx, my)   // the same test, for a layer's own highlight rule
//
// The drag after the press is the layer's: it follows PointerService, not this item.

#include <QImage>
#include <QVariant>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class OverlaySticker : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged) // a QImage
    Q_PROPERTY(bool over READ over WRITE setOver NOTIFY overChanged)
    Q_PROPERTY(qreal pictureScale READ pictureScale WRITE setPictureScale NOTIFY imageChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY overChanged)
public:
    static constexpr qreal DEFAULT_SCALE = 0.75;

    explicit OverlaySticker(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QVariant imageValue() const { return m_image; }
    void setImageValue(const QVariant& image) { setImage(image.value<QImage>()); }
    bool over() const { return m_over; }
    void setOver(bool over);
    qreal pictureScale() const { return m_scale; }
    void setPictureScale(qreal scale);
    QColor highlightColor() const { return m_highlight; }
    void setHighlightColor(const QColor& c);

    // Strictly inside the picture and not fully transparent there (unscaled pixels).
    static bool opaqueAt(const QImage& image, double mx, double my);

    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void overChanged();
    void pressed(QPointF position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void resize();

    QImage m_image;
    QImage m_halo; // the picture's silhouette in the highlight colour, made when first drawn
    bool m_over = false;
    qreal m_scale = DEFAULT_SCALE;
    QColor m_highlight = QColor(255, 255, 255, 200);
};
