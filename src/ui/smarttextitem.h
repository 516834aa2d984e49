#pragma once

#include "ui/smarttext.h"

#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class PictureItem;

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
class SmartTextItem : public QQuickPaintedItem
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

    void paint(QPainter* painter) override;

    // The laid-out form now drawn (tests read regions from it); null before the first layout.
    const SmartTextLayout* currentLayout() const { return m_layout.get(); }
    // The clickable element at a point of the item, -1 for none.
    Q_INVOKABLE int elementAt(qreal x, qreal y) const;
    // Acts as a pointer over that point (tests and synthetic hover).
    Q_INVOKABLE void hoverAt(qreal x, qreal y);
    Q_INVOKABLE QList<QObject*> pictureItems() const;

signals:
    void blockChanged();
    void hoveredElementChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();
    void placePictures();
    void setHovered(int element);

    QPointer<SmartText> m_block;
    std::unique_ptr<SmartTextLayout> m_layout;
    int m_layoutRevision = -1;
    QList<QPointer<PictureItem>> m_pictures;
    int m_hovered = -1;
    int m_pressed = -1;
};
