/*
 * Draws a sticker through scene graph nodes, from the whole image or from a trimmed part of a
 * strip, with a coloured silhouette beneath it while the over flag is set. The setters skip
 * unchanged values, store the rest and call update(); updatePaintNode() then brings the nodes in
 * line with the stored state. The image sets the item's size and its hit area even when the strip
 * is what gets drawn.
 */
#include "ui/overlaysticker.h"

#include "ui/smarttextitem.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <memory>

namespace {

// The highlight: the picture's silhouette drawn this many pixels to each side, under it.
constexpr qreal kSpread = 3;
const QPointF kHaloOffsets[4] = {QPointF(-kSpread, 0), QPointF(kSpread, 0), QPointF(0, -kSpread), QPointF(0, kSpread)};

// The node keeps its textures (the image nodes only point at them): one for the picture, one
// for the silhouette the four halo nodes share.
class StickerNode : public QSGNode
{
public:
    std::unique_ptr<QSGTexture> picture;
    qint64 pictureKey = 0;
    std::unique_ptr<QSGTexture> halo;
    // The key of the tinted silhouette, not of the picture, so a new highlight colour alone also
    // renews the texture.
    qint64 haloKey = 0;
    QSGImageNode* pictureNode = nullptr;
    QSGImageNode* haloNodes[4] = {};
};

// Takes a texture for `image`, once per image: `key` is the image it was made from.
bool ensureTexture(QQuickWindow* window, const QImage& image, std::unique_ptr<QSGTexture>& texture, qint64& key)
{
    if (texture && key == image.cacheKey())
        return false;
    // This frees the old texture while image nodes may still point at it. A true result therefore
    // obliges the caller to hand the new one to those nodes at once.
    texture.reset(window->createTextureFromImage(image));
    key = image.cacheKey();
    return true;
}

} // namespace

OverlaySticker::OverlaySticker(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
    setCursor(Qt::PointingHandCursor);
}

void OverlaySticker::setImage(const QImage& image)
{
    // By identity: comparing the pixels of a clip's every new frame would read it twice.
    if (m_imageKey == image.cacheKey())
        return;
    // The key of the image as given, since the conversion below may produce a copy with a
    // different key.
    m_imageKey = image.cacheKey();
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    resize();
    update();
    emit imageChanged();
}

void OverlaySticker::setStrip(const QImage& strip)
{
    if (m_strip.cacheKey() == strip.cacheKey())
        return;
    m_strip = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
    emit stripChanged();
}

void OverlaySticker::setStripRect(const QRect& rect)
{
    if (m_stripRect == rect)
        return;
    m_stripRect = rect;
    update();
    emit stripChanged();
}

void OverlaySticker::setStripOffset(const QPoint& offset)
{
    if (m_stripOffset == offset)
        return;
    m_stripOffset = offset;
    update();
    emit stripChanged();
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
    // Zero must be refused because contains() divides by the scale.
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
    // The cached silhouette is matched by picture only, so a colour change has to drop it by hand.
    m_halo = {};
    m_haloOf = 0;
    update();
    emit overChanged();
}

void OverlaySticker::setDrawn(bool drawn)
{
    if (m_drawn == drawn)
        return;
    m_drawn = drawn;
    update();
    emit drawnChanged();
}

void OverlaySticker::resize()
{
    // A 200x100 image at scale 0.5 makes the item 100x50. A null image makes it empty, and
    // updatePaintNode() then draws nothing.
    setImplicitWidth(m_image.width() * m_scale);
    setImplicitHeight(m_image.height() * m_scale);
    setSize(QSizeF(implicitWidth(), implicitHeight()));
}

bool OverlaySticker::opaqueAt(const QImage& image, double mx, double my)
{
    // Both edges are exclusive, so a coordinate of exactly 0 is a miss; written as a negated test,
    // it turns away NaN too.
    if (image.isNull() || !(mx > 0 && mx < image.width() && my > 0 && my < image.height()))
        return false;
    return qAlpha(image.pixel(int(mx), int(my))) != 0;
}

bool OverlaySticker::contains(const QPointF& point) const
{
    // Item coordinates are divided back to image pixels: at scale 0.5, x = 30 tests column 60.
    // Transparent pixels are not part of the item, so the mouse reaches what lies beneath them.
    return m_over && opaqueAt(m_image, point.x() / m_scale, point.y() / m_scale);
}

bool OverlaySticker::useStrip() const
{
    // The part must lie wholly inside the strip, and its place wholly inside the image; otherwise
    // the whole image is drawn instead.
    if (m_strip.isNull() || m_stripRect.isEmpty() || !m_strip.rect().contains(m_stripRect)
        || !m_image.rect().contains(QRect(m_stripOffset, m_stripRect.size())))
        return false;
    // A GPU may refuse a long strip; the software scene graph takes any size.
    const QQuickWindow* w = window();
    const bool software = w && w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    return software
           || (m_strip.width() <= SmartTextItem::MAX_TEXTURE_PX && m_strip.height() <= SmartTextItem::MAX_TEXTURE_PX);
}

QImage OverlaySticker::haloOf(const QImage& picture)
{
    if (m_halo.isNull() || m_haloOf != picture.cacheKey()) {
        m_halo = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        m_halo.fill(Qt::transparent);
        QPainter p(&m_halo);
        p.drawImage(0, 0, picture);
        // SourceIn keeps the alpha already painted and replaces the colour, so soft edges of the
        // picture stay soft in the silhouette.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(m_halo.rect(), m_highlight);
        m_haloOf = picture.cacheKey();
    }
    return m_halo;
}

QSGNode* OverlaySticker::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // The scene graph calls this while the GUI thread is blocked, so the item's fields and the
    // silhouette cache can be used without a lock.
    auto* node = static_cast<StickerNode*>(old);
    const bool strip = useStrip();
    const QImage& source = strip ? m_strip : m_image;
    const QRectF bounds(0, 0, width(), height());
    // Offset and size are in image pixels: an offset of (10, 20) at scale 0.5 puts the part at (5,
    // 10).
    const QRectF target = strip ? QRectF(QPointF(m_stripOffset) * m_scale, QSizeF(m_stripRect.size()) * m_scale) : bounds;
    if (!m_drawn || source.isNull() || target.isEmpty()) {
        // Deleting the root takes its child nodes along, and null tells the scene graph that the
        // item has no node now.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new StickerNode;
        node->pictureNode = window()->createImageNode();
        node->appendChildNode(node->pictureNode);
    }
    const QRectF from = strip ? QRectF(m_stripRect) : QRectF(m_image.rect());
    // At one to one both filters draw the same pixels, and the software scene graph's bilinear
    // path costs several times its plain blit.
    const bool scaled = !qFuzzyCompare(from.width(), target.width()) || !qFuzzyCompare(from.height(), target.height());
    const QSGTexture::Filtering filtering = smooth() && scaled ? QSGTexture::Linear : QSGTexture::Nearest;

    if (ensureTexture(window(), source, node->picture, node->pictureKey))
        node->pictureNode->setTexture(node->picture.get());
    node->pictureNode->setFiltering(filtering);
    node->pictureNode->setRect(target);
    node->pictureNode->setSourceRect(from);

    // The halo lies within the item, as the picture's own bounds clip it (around a trimmed part
    // it may spread into the margin).
    const bool halo = m_over && m_highlight.alpha() > 0;
    // Halo nodes are created together with the halo texture and removed with it, so the loop below
    // can use all four without null checks.
    if (halo && ensureTexture(window(), haloOf(source), node->halo, node->haloKey)) {
        for (QSGImageNode*& h : node->haloNodes) {
            if (!h) {
                h = window()->createImageNode();
                // Siblings are drawn in order, so inserting before the picture node puts the halo
                // under it.
                node->insertChildNodeBefore(h, node->pictureNode);
            }
            h->setTexture(node->halo.get());
        }
    }
    if (halo) {
        // Source pixels per item unit, used to cut from the source what clipping cuts from the
        // target. With a 100x100 source in a 50x50 item the ratio is 2: the copy shifted by -3 is
        // clipped to x 0..47, and its source starts at 6 and is 94 wide.
        const qreal sx = from.width() / target.width(), sy = from.height() / target.height();
        for (int i = 0; i < 4; ++i) {
            const QPointF d = kHaloOffsets[i];
            const QRectF r = target.translated(d).intersected(bounds);
            QSGImageNode* h = node->haloNodes[i];
            h->setFiltering(filtering);
            h->setRect(r);
            h->setSourceRect(QRectF(from.x() + (r.x() - d.x() - target.x()) * sx,
                                    from.y() + (r.y() - d.y() - target.y()) * sy, r.width() * sx, r.height() * sy));
        }
    } else if (node->halo) {
        // The nodes go before the texture they point at. Clearing the key leaves the next
        // highlight to make a new texture.
        for (QSGImageNode*& h : node->haloNodes) {
            node->removeChildNode(h);
            delete h;
            h = nullptr;
        }
        node->halo.reset();
        node->haloKey = 0;
    }
    return node;
}

void OverlaySticker::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber, so the release comes here too and not
    // to an item below.
    event->accept();
    emit pressed(event->position());
}

void OverlaySticker::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
