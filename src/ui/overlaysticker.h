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
//   OverlaySticker { image: clip.image; strip: clip.strip; stripRect: clip.frameRect }
//   OverlaySticker { ...; stripRect: clip.opaqueRect; stripOffset: clip.opaqueOffset }  // trimmed
//   OverlaySticker::opaqueAt(image, mx, my)   // the same test, for a layer's own highlight rule
//
// The picture is drawn by the scene graph from a texture made once per picture: a clip whose
// frames are parts of one strip gives the strip and the frame's place in it, so a frame change
// only moves the texture's source rectangle. `image` stays the frame shown (the pointer test).
// The part drawn may be a frame's non-transparent bounds only (`stripOffset` its place in the
// frame), so the blit blends no more pixels than the picture has.
//
// With `drawn` false the sticker draws nothing and only takes the pointer (a layer that draws
// its stickers' pictures itself).
//
// The drag after the press is the layer's: it follows PointerService, not this item.

#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class OverlaySticker : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged) // a QImage
    // Optional: the picture `image` is a part of (a QImage), and that part's place in it.
    Q_PROPERTY(QVariant strip READ stripValue WRITE setStripValue NOTIFY stripChanged)
    Q_PROPERTY(QRect stripRect READ stripRect WRITE setStripRect NOTIFY stripChanged)
    Q_PROPERTY(QPoint stripOffset READ stripOffset WRITE setStripOffset NOTIFY stripChanged)
    Q_PROPERTY(bool over READ over WRITE setOver NOTIFY overChanged)
    Q_PROPERTY(qreal pictureScale READ pictureScale WRITE setPictureScale NOTIFY imageChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY overChanged)
    Q_PROPERTY(bool drawn READ drawn WRITE setDrawn NOTIFY drawnChanged)
public:
    static constexpr qreal DEFAULT_SCALE = 0.75;

    explicit OverlaySticker(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QVariant imageValue() const { return m_image; }
    void setImageValue(const QVariant& image) { setImage(image.value<QImage>()); }
    QImage strip() const { return m_strip; }
    void setStrip(const QImage& strip);
    QVariant stripValue() const { return m_strip; }
    void setStripValue(const QVariant& strip) { setStrip(strip.value<QImage>()); }
    QRect stripRect() const { return m_stripRect; }
    void setStripRect(const QRect& rect);
    QPoint stripOffset() const { return m_stripOffset; }
    void setStripOffset(const QPoint& offset);
    bool over() const { return m_over; }
    void setOver(bool over);
    qreal pictureScale() const { return m_scale; }
    void setPictureScale(qreal scale);
    QColor highlightColor() const { return m_highlight; }
    void setHighlightColor(const QColor& c);
    bool drawn() const { return m_drawn; }
    void setDrawn(bool drawn);

    // Strictly inside the picture and not fully transparent there (unscaled pixels).
    static bool opaqueAt(const QImage& image, double mx, double my);

    bool contains(const QPointF& point) const override;

signals:
    void imageChanged();
    void stripChanged();
    void overChanged();
    void drawnChanged();
    void pressed(QPointF position);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void resize();
    // The strip is drawn from when the frame lies in it and the scene graph takes it whole.
    bool useStrip() const;
    QImage haloOf(const QImage& picture);

    QImage m_image;
    qint64 m_imageKey = 0; // the image given (m_image may be its conversion)
    QImage m_strip;
    QRect m_stripRect;
    QPoint m_stripOffset;
    // The silhouette of the drawn picture (the strip or the frame) in the highlight colour,
    // made when first drawn highlighted.
    QImage m_halo;
    qint64 m_haloOf = 0;
    bool m_over = false;
    bool m_drawn = true;
    qreal m_scale = DEFAULT_SCALE;
    QColor m_highlight = QColor(255, 255, 255, 200);
};
