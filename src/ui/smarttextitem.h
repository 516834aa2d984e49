#pragma once

#include "ui/smarttext.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class PictureItem;
class SmartTextPiece;

// Draws one SmartText block: its lines of text through QTextLayout, its pictures as child
// items placed from the line geometry (clips play by themselves), and its links, which are
// underlined while the pointer is over them and call back on click. Its implicit height is
// the block's height at the item's width; the layout is built again only when the width or
// the block's content changes.
//
//   ListView {
//       model: room.messages
//       delegate: SmartTextItem { block: model.object; width: ListView.view.width }
//   }
//
// A click on a link stops there; a click on a picture link (a nick's icon) calls back and
// goes on to the items below, as a click anywhere else on the block does.
//
// The text is painted by child pieces, each one texture of at most MAX_TEXTURE_PX pixels on a
// side (its size times the screen's pixel ratio): a block that fits is one piece, a taller
// one a stack of them, so no graphics driver scales a tall line down into one texture and
// blurs it.
class SmartTextItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SmartText* block READ block WRITE setBlock NOTIFY blockChanged)
    Q_PROPERTY(int hoveredElement READ hoveredElement NOTIFY hoveredElementChanged)
public:
    explicit SmartTextItem(QQuickItem* parent = nullptr);
    ~SmartTextItem() override;

    SmartText* block() const { return m_block; }
    void setBlock(SmartText* block);
    int hoveredElement() const { return m_hovered; }

    // The laid-out form now drawn (tests read regions from it); null before the first layout.
    const SmartTextLayout* currentLayout() const { return m_layout.get(); }
    // The clickable element at a point of the item, -1 for none.
    Q_INVOKABLE int elementAt(qreal x, qreal y) const;
    // Acts as a pointer over that point (tests and synthetic hover).
    Q_INVOKABLE void hoverAt(qreal x, qreal y);
    Q_INVOKABLE QList<QObject*> pictureItems() const;
    // The items that paint the block's text, top to bottom.
    QList<QQuickItem*> pieceItems() const;

    // The smallest texture size OpenGL ES 3 guarantees: a piece of at most this many pixels
    // on a side is drawn as it is by every driver.
    static constexpr int MAX_TEXTURE_PX = 2048;
    // The parts of an item of this size that are each drawn as one texture at this pixel
    // ratio: the whole item when it fits, else a grid of pieces within the limit.
    static QList<QRectF> pieces(QSizeF size, qreal pixelRatio);

signals:
    void blockChanged();
    void hoveredElementChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();
    void placePictures();
    void setHovered(int element);
    void placePieces(QQuickWindow* in);
    void repaint();
    friend class SmartTextPiece;
    void paintArea(QPainter* painter, const QRectF& area);

    QPointer<SmartText> m_block;
    std::unique_ptr<SmartTextLayout> m_layout;
    int m_layoutRevision = -1;
    QList<QPointer<PictureItem>> m_pictures;
    QList<QPointer<SmartTextPiece>> m_pieces;
    int m_hovered = -1;
    int m_pressed = -1;
};
