#pragma once

// The application window's pointer, wherever it is: moves, releases and leaving the window,
// in scene coordinates of the window they happen in, before any item sees them. What follows
// a drag past its own item's bounds, or highlights by its own hit test, listens here.
//
//   auto* pointer = PointerService::instance();
//   connect(pointer, &PointerService::moved, this, [this](QQuickWindow* w, QPointF scenePos) { ... });
//   connect(pointer, &PointerService::released, this, ...);   // any button let go
//   connect(pointer, &PointerService::leftWindow, this, ...);
//
// The service watches the application's events once it is first asked for; it never takes
// an event away. Tests call the notify functions in place of real input (the window may be
// null then: "any window").

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <functional>

class QQuickWindow;

class PointerService : public QObject
{
    Q_OBJECT
public:
    static PointerService* instance();

    void notifyMoved(QQuickWindow* window, QPointF scenePos) { emit moved(window, scenePos); }
    void notifyReleased(QQuickWindow* window, QPointF scenePos) { emit released(window, scenePos); }
    void notifyLeftWindow(QQuickWindow* window) { emit leftWindow(window); }

signals:
    void moved(QQuickWindow* window, QPointF scenePos);
    void released(QQuickWindow* window, QPointF scenePos);
    void leftWindow(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerService();
};

// The pointer over one item, for an overlay whose drags pass its item's bounds (the pets, the
// stickers): the moves in the item's coordinates, releases and leaving the window, of the
// item's window only (of any window when a test notifies without one). Attaching another item
// or detaching stops the last one's; a handler left empty is not connected. The handlers run
// while `context` lives.
//
//   m_pointer.attach(item, this, {.moved = [this](QPointF pos) { ... }, .released = ...});
class ItemPointer
{
public:
    struct Handlers
    {
        std::function<void(QPointF itemPos)> moved;
        std::function<void()> released;
        std::function<void()> left;
    };

    void attach(QQuickItem* item, QObject* context, Handlers handlers);
    void detach();
    QQuickItem* item() const { return m_item; }
    // One more connection to drop on detach (following the item's size, say).
    void keep(const QMetaObject::Connection& c) { m_connections << c; }

private:
    bool ours(QQuickWindow* w) const { return m_item && (!w || m_item->window() == w); }

    QPointer<QQuickItem> m_item;
    QList<QMetaObject::Connection> m_connections;
};
