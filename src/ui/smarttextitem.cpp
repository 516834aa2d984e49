/*
 * Shows one block of rich text in a Qt Quick scene and turns pointer events into clicks on its
 * elements. A new block, a new whole-pixel width or a content change leads to relayout(), which
 * keeps a layout together with the block revision it was made from. Painting, hit testing and
 * picture placement all read that kept layout, so they agree on positions. Child pieces paint the
 * text and the hover underline, each into its own texture, and inline pictures are child items
 * above them. Hover and press are remembered as element indices, with -1 for none.
 */
#include "ui/smarttextitem.h"

#include "ui/packedpictures.h"

#include <QCursor>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTextLine>
#include <cmath>

// One texture's worth of a block: paints the block's area under it.
class SmartTextPiece : public QQuickPaintedItem
{
public:
    explicit SmartTextPiece(SmartTextItem* owner)
        : QQuickPaintedItem(owner)
        , m_owner(owner)
    {
        setAntialiasing(true);
        setAcceptedMouseButtons(Qt::NoButton);
        setZ(-1); // below the block's pictures
    }
    void paint(QPainter* painter) override { m_owner->paintArea(painter, QRectF(position(), size())); }

private:
    // A plain pointer is enough: the owner is also the parent, so it deletes the piece.
    SmartTextItem* m_owner;
};

SmartTextItem::SmartTextItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

SmartTextItem::~SmartTextItem() = default;

void SmartTextItem::setBlock(SmartText* block)
{
    if (m_block == block)
        return;
    // Without this, changes of the previous block would still lay out this item.
    if (m_block)
        disconnect(m_block, nullptr, this, nullptr);
    m_block = block;
    // Dropped before anything else reads it, since its regions index the previous block's
    // elements.
    m_layout.reset();
    m_layoutRevision = -1;
    setHovered(-1);
    if (block) {
        connect(block, &SmartText::contentChanged, this, &SmartTextItem::relayout);
        // By now only the QObject part of the block is left, so its elements can't be read. With
        // the layout gone first, placePictures() finds no regions and just removes the pictures.
        connect(block, &QObject::destroyed, this, [this] {
            m_layout.reset();
            placePictures();
            setImplicitHeight(0);
            repaint();
        });
    }
    relayout();
    emit blockChanged();
}

void SmartTextItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Lines are laid out for whole pixels: going from 300.2 to 300.8 keeps the layout and only
    // places the pieces again.
    if (int(newGeometry.width()) != int(oldGeometry.width()))
        relayout();
    if (newGeometry.size() != oldGeometry.size())
        placePieces(window());
}

void SmartTextItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The window passed in is the one being entered, or null on leaving, when a pixel ratio of 1
    // is used.
    if (change == ItemSceneChange)
        placePieces(value.window);
    else if (change == ItemDevicePixelRatioHasChanged)
        placePieces(window());
}

// Cuts a size into tiles that each fit a texture, row by row. The limit is in device pixels, the
// tiles in logical ones. With a step of 1000, a height of 2300 gives rows of 1000, 1000 and 300.
QList<QRectF> SmartTextItem::pieces(QSizeF size, qreal pixelRatio)
{
    if (size.isEmpty())
        return {};
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1;
    if (size.width() * ratio <= MAX_TEXTURE_PX && size.height() * ratio <= MAX_TEXTURE_PX)
        return {QRectF(QPointF(0, 0), size)};
    // Rounding down keeps a tile times the ratio within the limit; the minimum of 1 keeps the
    // loops advancing.
    const qreal step = qMax(1.0, std::floor(MAX_TEXTURE_PX / ratio));
    QList<QRectF> out;
    for (qreal y = 0; y < size.height(); y += step) {
        for (qreal x = 0; x < size.width(); x += step)
            out.append(QRectF(x, y, qMin(step, size.width() - x), qMin(step, size.height() - y)));
    }
    return out;
}

// Matches the pieces to the tiles, reusing existing items and deleting the surplus from the end.
// Each one is also repainted, because its content depends on its position.
void SmartTextItem::placePieces(QQuickWindow* in)
{
    const QList<QRectF> parts = pieces(size(), in ? in->effectiveDevicePixelRatio() : 1);
    while (m_pieces.size() > parts.size()) {
        if (SmartTextPiece* p = m_pieces.takeLast())
            p->deleteLater();
    }
    for (int i = 0; i < parts.size(); ++i) {
        if (i >= m_pieces.size())
            m_pieces.append(new SmartTextPiece(this));
        SmartTextPiece* p = m_pieces.at(i);
        if (!p)
            continue;
        p->setPosition(parts.at(i).topLeft());
        p->setSize(parts.at(i).size());
        p->update();
    }
}

QList<QQuickItem*> SmartTextItem::pieceItems() const
{
    QList<QQuickItem*> out;
    for (const auto& p : m_pieces) {
        if (p)
            out.append(p.data());
    }
    return out;
}

void SmartTextItem::repaint()
{
    for (const auto& p : std::as_const(m_pieces)) {
        if (p)
            p->update();
    }
}

void SmartTextItem::relayout()
{
    const int w = int(width());
    // With a block but no width, the layout and implicit height stay, so going from 300 to 0 and
    // back to 300 needs no new layout.
    if (!m_block || w <= 0) {
        if (!m_block) {
            m_layout.reset();
            setImplicitHeight(0);
        }
        placePictures();
        repaint();
        return;
    }
    if (m_layout && m_layout->width == w && m_layoutRevision == m_block->revision())
        return;
    m_block->render(w);
    auto layout = std::make_unique<SmartTextLayout>();
    m_block->layoutInto(*layout, w);
    m_layout = std::move(layout);
    // Stored with the layout's width as the key of the early return above; a content change has to
    // raise the revision to get past it.
    m_layoutRevision = m_block->revision();
    setImplicitHeight(m_layout->height);
    placePictures();
    if (m_hovered >= 0 && m_hovered >= m_block->elements().size())
        setHovered(-1);
    repaint();
}

void SmartTextItem::placePictures()
{
    const QList<SmartTextLayout::Region> regions = m_layout ? m_layout->pictures : QList<SmartTextLayout::Region>{};
    while (m_pictures.size() > regions.size()) {
        if (PictureItem* p = m_pictures.takeLast())
            p->deleteLater();
    }
    for (int i = 0; i < regions.size(); ++i) {
        // An entry whose item has been deleted is filled again in place, so entry i keeps matching
        // region i.
        if (i >= m_pictures.size() || !m_pictures.at(i)) {
            auto* p = new PictureItem(this);
            if (i < m_pictures.size())
                m_pictures[i] = p;
            else
                m_pictures.append(p);
        }
        PictureItem* p = m_pictures.at(i);
        const SmartTextLayout::Region& r = regions.at(i);
        p->setSource(m_block->elements().at(r.element).text);
        p->setPosition(r.rect.topLeft());
        p->setSize(r.rect.size());
    }
}

// Deleted items are left out, so an index here need not match the layout's picture regions.
QList<QObject*> SmartTextItem::pictureItems() const
{
    QList<QObject*> out;
    for (const auto& p : m_pictures) {
        if (p)
            out.append(p.data());
    }
    return out;
}

void SmartTextItem::paintArea(QPainter* painter, const QRectF& area)
{
    if (!m_layout || !m_block)
        return;
    // Shifts block coordinates into the piece: for a piece at y 1000, a line at 1010 lands at 10.
    // Every piece draws all lines, so one that crosses a border shows its part in both.
    painter->translate(-area.topLeft());
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const int lines = m_layout->text.lineCount();
    for (int i = 0; i < lines; ++i)
        m_layout->text.lineAt(i).draw(painter, QPointF(0, 0));
    if (m_hovered < 0 || m_hovered >= m_block->elements().size())
        return;
    const SmartElement& e = m_block->elements().at(m_hovered);
    // A picture link gets the pointing cursor but no underline.
    if (e.kind != SmartElement::Link)
        return;
    // Half a pixel up, the 1 px pen stays inside the region's bottom edge. A link wrapped over two
    // lines has two regions, and both are underlined.
    painter->setPen(QPen(e.format ? e.format->color() : QColor(Qt::black), 1));
    for (const SmartTextLayout::Region& r : m_layout->links) {
        if (r.element == m_hovered)
            painter->drawLine(QPointF(r.rect.left(), r.rect.bottom() - 0.5), QPointF(r.rect.right(), r.rect.bottom() - 0.5));
    }
}

int SmartTextItem::elementAt(qreal x, qreal y) const { return m_layout ? m_layout->elementAt(QPointF(x, y)) : -1; }

void SmartTextItem::setHovered(int element)
{
    if (m_hovered == element)
        return;
    m_hovered = element;
    if (element >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    repaint();
    emit hoveredElementChanged();
}

void SmartTextItem::hoverAt(qreal x, qreal y) { setHovered(elementAt(x, y)); }

void SmartTextItem::hoverEnterEvent(QHoverEvent* event) { hoverAt(event->position().x(), event->position().y()); }

void SmartTextItem::hoverMoveEvent(QHoverEvent* event) { hoverAt(event->position().x(), event->position().y()); }

void SmartTextItem::hoverLeaveEvent(QHoverEvent*) { setHovered(-1); }

void SmartTextItem::mousePressEvent(QMouseEvent* event)
{
    m_pressed = -1;
    const int e = elementAt(event->position().x(), event->position().y());
    if (e < 0 || !m_block) {
        event->ignore();
        return;
    }
    // A copy, so the element and its callback outlive any change the click makes to the block.
    const SmartElement element = m_block->elements().at(e);
    if (element.kind == SmartElement::PictureLink) {
        element.click();
        event->ignore(); // the line below hears the click too
        return;
    }
    // A text link only arms here. Accepting the press brings the release to this item, where the
    // click is decided.
    m_pressed = e;
    event->accept();
}

void SmartTextItem::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared whatever follows, so one press gives at most one click.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed < 0 || !m_block) {
        event->ignore();
        return;
    }
    event->accept();
    // The element is compared, not the point: pressing a wrapped link on one line and releasing on
    // its other line still clicks, while dragging off it cancels.
    if (elementAt(event->position().x(), event->position().y()) == pressed && pressed < m_block->elements().size()) {
        const SmartElement element = m_block->elements().at(pressed);
        element.click();
    }
}
