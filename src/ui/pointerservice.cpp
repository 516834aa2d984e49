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
    if (!service)
        service = new PointerService();
    return service;
}

bool PointerService::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QQuickWindow*>(watched);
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
