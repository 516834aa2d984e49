/*
 * Counts holds per object in one static table, where an object has an entry only while its count
 * is above zero.
 */
#include "utils/holds.h"

#include <QHash>

namespace {
struct Entry
{
    int count = 0;
    QMetaObject::Connection gone;
};
QHash<const QObject*, Entry>& table()
{
    static QHash<const QObject*, Entry> t;
    return t;
}
} // namespace

void Holds::acquire(QObject* object)
{
    if (!object)
        return;
    Entry& e = table()[object];
    // Only the first hold connects; later ones just count, so one disconnect in release is enough.
    if (e.count++ == 0)
        e.gone = QObject::connect(object, &QObject::destroyed, [object] { table().remove(object); });
}

void Holds::release(QObject* object)
{
    auto it = table().find(object);
    if (it == table().end())
        return;
    if (--it->count <= 0) {
        QObject::disconnect(it->gone);
        table().erase(it);
    }
}

int Holds::count(const QObject* object) { return table().value(object).count; }
