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

#include <QObject>
#include <QPointF>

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
