/*
 * Turns the mouse moves, button releases and leave events that reach Quick windows into signals,
 * through an event filter on the application object. ItemPointer subscribes to those signals for
 * one item, drops those of other windows and maps scene points into the item's coordinates before
 * calling its handlers.
 */
#include "ui/pointerservice.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>

PointerService::PointerService()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

PointerService* PointerService::instance()
{
    static QPointer<PointerService> service;
    // The application owns the service, so the QPointer goes null when that parent deletes it, and
    // the next call makes a new one.
    if (!service)
        service = new PointerService();
    return service;
}

bool PointerService::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QQuickWindow*>(watched);
    // An application-wide filter sees the events of every object, so whatever is not sent to a
    // Quick window passes by here.
    if (!window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        emit moved(window, static_cast<QMouseEvent*>(event)->scenePosition());
        break;
    case QEvent::MouseButtonRelease:
        emit released(window, static_cast<QMouseEvent*>(event)->scenePosition());
        break;
    case QEvent::Leave:
        emit leftWindow(window);
        break;
    default:
        break;
    }
    return false;
}

void ItemPointer::attach(QQuickItem* item, QObject* context, Handlers handlers)
{
    // Without this a second attach would leave the earlier handlers connected as well. It runs
    // before the null check, so attaching null just detaches.
    detach();
    m_item = item;
    if (!item)
        return;
    PointerService* pointer = PointerService::instance();
    if (handlers.moved)
        m_connections << QObject::connect(pointer, &PointerService::moved, context,
                                          [this, moved = handlers.moved](QQuickWindow* w, QPointF scenePos) {
            if (ours(w))
                moved(m_item->mapFromScene(scenePos));
        });
    if (handlers.released)
        m_connections << QObject::connect(pointer, &PointerService::released, context,
                                          [this, released = handlers.released](QQuickWindow* w, QPointF) {
            if (ours(w))
                released();
        });
    if (handlers.left)
        m_connections << QObject::connect(pointer, &PointerService::leftWindow, context,
                                          [this, left = handlers.left](QQuickWindow* w) {
            if (ours(w))
                left();
        });
}

void ItemPointer::detach()
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_item = nullptr;
}
