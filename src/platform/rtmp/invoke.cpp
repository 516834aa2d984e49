#include "platform/rtmp/invoke.h"

#include <QMetaMethod>

#include "platform/amf/amf.h"

#include <array>

namespace rtmp {

namespace {
bool prepare(const QMetaMethod& m, const QVariantList& args, std::array<QVariant, 10>& store, bool asList)
{
    const int n = m.parameterCount();
    if (asList) {
        store[0] = QVariant(args);
        return true;
    }
    for (int i = 0; i < n; ++i) {
        const QMetaType t = m.parameterMetaType(i);
        const QVariant a = i < args.size() ? args[i] : QVariant();
        if (t.id() == QMetaType::QVariant) {
            store[i] = a;
            continue;
        }
        if (!a.isValid() || a.metaType().id() == qMetaTypeId<amf::Undefined>()) {
            store[i] = QVariant(t); // null or undefined: the type's default value
            continue;
        }
        QVariant c = a;
        if (c.metaType() != t && !c.convert(t))
            return false;
        store[i] = c;
    }
    return true;
}
} // namespace

bool invokeByName(QObject* target, const QString& name, const QVariantList& args, QVariant* result, QString* error)
{
    if (!target) {
        *error = QStringLiteral("no client object for \"%1\"").arg(name);
        return false;
    }
    const QByteArray wanted = name.toUtf8();
    const QMetaObject* mo = target->metaObject();
    QList<QMetaMethod> candidates;
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Method && m.access() == QMetaMethod::Public && m.name() == wanted
            && m.parameterCount() <= 10)
            candidates.append(m);
    }
    if (candidates.isEmpty()) {
        *error = QStringLiteral("no method \"%1\" on the client").arg(name);
        return false;
    }
    // Preference: the exact count, then one list of all arguments, then more parameters than
    // arguments (the missing ones invalid).
    const QMetaMethod* chosen = nullptr;
    bool asList = false;
    std::array<QVariant, 10> store;
    for (int pass = 0; pass < 3 && !chosen; ++pass) {
        for (const QMetaMethod& m : candidates) {
            const int n = m.parameterCount();
            const bool list = n == 1 && m.parameterMetaType(0).id() == QMetaType::QVariantList;
            const bool fits = pass == 0 ? (n == args.size() && !(list && args.size() == 1 && args[0].typeId() != QMetaType::QVariantList))
                            : pass == 1 ? list
                                        : n > args.size();
            if (fits && prepare(m, args, store, pass == 1)) {
                chosen = &m;
                asList = pass == 1;
                break;
            }
        }
    }
    Q_UNUSED(asList);
    if (!chosen) {
        *error = QStringLiteral("\"%1\" does not take %2 argument(s) of these types").arg(name).arg(args.size());
        return false;
    }
    std::array<QGenericArgument, 10> a;
    for (int i = 0; i < chosen->parameterCount(); ++i)
        a[i] = QGenericArgument(store[i].metaType().name(), store[i].constData());
    QVariant ret;
    const QMetaType rt = chosen->returnMetaType();
    QGenericReturnArgument retArg;
    if (rt.isValid() && rt.id() != QMetaType::Void) {
        if (rt.id() == QMetaType::QVariant) {
            retArg = QGenericReturnArgument("QVariant", &ret);
        } else {
            ret = QVariant(rt);
            retArg = QGenericReturnArgument(rt.name(), ret.data());
        }
    }
    // Parameters declared as QVariant need the QVariant itself, not its content.
    for (int i = 0; i < chosen->parameterCount(); ++i)
        if (chosen->parameterMetaType(i).id() == QMetaType::QVariant)
            a[i] = QGenericArgument("QVariant", &store[i]);
    const bool ok = chosen->invoke(target, Qt::DirectConnection, retArg, a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                   a[7], a[8], a[9]);
    if (!ok) {
        *error = QStringLiteral("calling \"%1\" failed").arg(name);
        return false;
    }
    if (result)
        *result = ret;
    return true;
}

} // namespace rtmp
