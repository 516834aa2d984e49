/*
 * Maps call names to handler objects, taking the names from each handler's Qt meta-object, so
 * declaring a Q_INVOKABLE is all the registration a method needs. add() fills the map and
 * resolve() and dispatch() read it. The entries are QPointers: a deleted handler reads as null,
 * while its names stay in the map until remove() sweeps them or another add() takes them over.
 */
#include "translator/callbackrouter.h"

#include "core/appcontext.h"
#include "platform/rtmp/invoke.h"

#include <QMetaMethod>
#include <QSet>

CallbackRouter::CallbackRouter(QObject* parent)
    : QObject(parent)
{}

QStringList CallbackRouter::callNamesOf(const QObject* handler)
{
    QStringList names;
    if (!handler)
        return names;
    const QMetaObject* mo = handler->metaObject();
    QSet<QString> seen;
    // Starting after QObject's own methods skips those but keeps the ones inherited from classes
    // in between.
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // Signals and slots have other method types, so a public slot is not claimed.
        if (m.methodType() != QMetaMethod::Method || m.access() != QMetaMethod::Public)
            continue;
        const QString name = QString::fromUtf8(m.name());
        // Overloads and default arguments give several meta-methods of one name; it is listed
        // once.
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

bool CallbackRouter::add(QObject* handler, QString* error)
{
    if (!handler) {
        if (error)
            *error = QStringLiteral("CallbackRouter: no handler object");
        return false;
    }
    // All names are checked before the first is stored, so a refusal leaves the map as it was.
    // Adding the same handler again succeeds, and a deleted handler's names are free to take.
    const QStringList names = callNamesOf(handler);
    for (const QString& name : names) {
        const QObject* other = m_handlers.value(name).data();
        if (other && other != handler) {
            if (error)
                *error = QStringLiteral("CallbackRouter: \"%1\" is claimed by both %2 and %3")
                             .arg(name, QString::fromUtf8(other->metaObject()->className()),
                                  QString::fromUtf8(handler->metaObject()->className()));
            return false;
        }
    }
    for (const QString& name : names)
        m_handlers.insert(name, handler);
    return true;
}

void CallbackRouter::remove(QObject* handler)
{
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        // Entries of deleted handlers are dropped along the way, whichever handler was asked for.
        if (it.value() == handler || !it.value())
            it = m_handlers.erase(it);
        else
            ++it;
    }
}

QObject* CallbackRouter::resolve(const QString& name) const
{
    QObject* h = m_handlers.value(name).data();
    if (!h)
        AppContext::setLastError(QStringLiteral("CallbackRouter: nothing handles \"%1\"").arg(name));
    return h;
}

QStringList CallbackRouter::names() const
{
    QStringList out;
    for (auto it = m_handlers.constBegin(); it != m_handlers.constEnd(); ++it) {
        if (it.value())
            out.append(it.key());
    }
    // QHash has no fixed order; sorting makes the result repeatable.
    out.sort();
    return out;
}

bool CallbackRouter::dispatch(const QString& name, const QVariantList& args, QVariant* result, QString* error) const
{
    QString err;
    const bool ok = rtmp::invokeByName(resolve(name), name, args, result, &err);
    // The caller's error text is touched only on failure.
    if (!ok && error)
        *error = err;
    return ok;
}
