#include "platform/rtmp/invoke.h"

#include <QMetaMethod>

#include "platform/amf/amf.h"

#include <vector>

namespace rtmp {

namespace {
// The call's values as the method's parameter types, one per parameter.
bool prepare(const QMetaMethod& m, const QVariantList& args, std::vector<QVariant>& store, bool asList)
{
    const int n = m.parameterCount();
    store.assign(size_t(n), QVariant());
    if (asList) {
        store[0] = QVariant(args);
        return true;
    }
    for (int i = 0; i < n; ++i) {
        const QMetaType t = m.parameterMetaType(i);
        const QVariant a = i < args.size() ? args[i] : QVariant();
        if (t.id() == QMetaType::QVariant) {
            store[size_t(i)] = a;
            continue;
        }
        if (!a.isValid() || a.metaType().id() == qMetaTypeId<amf::Undefined>()) {
            store[size_t(i)] = QVariant(t); // null or undefined: the type's default value
            continue;
        }
        QVariant c = a;
        if (c.metaType() != t && !c.convert(t))
            return false;
        store[size_t(i)] = c;
    }
    return true;
}
} // namespace

bool invokeByName(QObject* target, const QString& name, const QVariantList& args, QVariant* result, QString* error)
{
    if (!target) {
        *error = QStringLiteral("nothing handles \"%1\"").arg(name);
        return false;
    }
    const QByteArray wanted = name.toUtf8();
    const QMetaObject* mo = target->metaObject();
    QList<QMetaMethod> candidates;
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Method && m.access() == QMetaMethod::Public && m.name() == wanted)
            candidates.append(m);
    }
    if (candidates.isEmpty()) {
        *error = QStringLiteral("no method \"%1\" on the client").arg(name);
        return false;
    }
    // Preference: the exact count, then one list of all arguments, then more parameters than
    // arguments (the missing ones invalid).
    const QMetaMethod* chosen = nullptr;
    std::vector<QVariant> store;
    for (int pass = 0; pass < 3 && !chosen; ++pass) {
        for (const QMetaMethod& m : candidates) {
            const int n = m.parameterCount();
            const bool list = n == 1 && m.parameterMetaType(0).id() == QMetaType::QVariantList;
            const bool fits = pass == 0   ? (n == args.size()
                                           && !(list && args.size() == 1 && args[0].typeId() != QMetaType::QVariantList))
                              : pass == 1 ? list
                                          : n > args.size();
            if (fits && prepare(m, args, store, pass == 1)) {
                chosen = &m;
                break;
            }
        }
    }
    if (!chosen) {
        *error = QStringLiteral("\"%1\" does not take %2 argument(s) of these types").arg(name).arg(args.size());
        return false;
    }
    // The meta-call takes a pointer per parameter, after the one for the return value, so a
    // server call can have any number of arguments. A QVariant parameter gets the QVariant
    // itself, any other the value inside it.
    const int n = chosen->parameterCount();
    std::vector<void*> argv(size_t(n) + 1, nullptr);
    for (int i = 0; i < n; ++i) {
        QVariant& v = store[size_t(i)];
        argv[size_t(i) + 1] = chosen->parameterMetaType(i).id() == QMetaType::QVariant ? static_cast<void*>(&v) : v.data();
    }
    QVariant ret;
    const QMetaType rt = chosen->returnMetaType();
    if (rt.isValid() && rt.id() != QMetaType::Void) {
        if (rt.id() == QMetaType::QVariant) {
            argv[0] = &ret;
        } else {
            ret = QVariant(rt);
            argv[0] = ret.data();
        }
    }
    // Negative when the object does not handle the call (it never is for a method it lists).
    if (QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, chosen->methodIndex(), argv.data()) >= 0) {
        *error = QStringLiteral("calling \"%1\" failed").arg(name);
        return false;
    }
    if (result)
        *result = ret;
    return true;
}

} // namespace rtmp
