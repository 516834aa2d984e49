/*
 * Turns key events into keyDown and keyUp signals on one shared object; feed() returns true only
 * when it has emitted one of them.
 */
#include "core/appkeys.h"

#include <QKeyEvent>

AppKeys* AppKeys::instance()
{
    static AppKeys* keys = new AppKeys;
    return keys;
}

bool AppKeys::feed(const QKeyEvent* event)
{
    if (!event || event->isAutoRepeat() || event->key() == 0 || event->key() == Qt::Key_unknown)
        return false;
    if (event->type() == QEvent::KeyPress)
        emit keyDown(event->key());
    else if (event->type() == QEvent::KeyRelease)
        emit keyUp(event->key());
    else
        return false;
    return true;
}
