/*
 * Collects reader functions as tables register, and calls them afresh for each query, so results
 * show the hooks installed at that moment.
 */
#include "utils/hooktable.h"

namespace HookTable {

namespace {
QList<Reader>& readers()
{
    // Built on first use, so registrations during static initialisation find a constructed list.
    static QList<Reader> list;
    return list;
}
} // namespace

QStringList unset(const QString& table, const QList<Entry>& entries)
{
    QStringList names;
    for (const Entry& e : entries)
        if (!e.set)
            names.append(table + QLatin1Char('.') + QLatin1String(e.name));
    return names;
}

bool add(Reader read)
{
    readers().append(read);
    return true;
}

QList<Table> all()
{
    QList<Table> tables;
    for (Reader read : readers())
        tables.append(read());
    return tables;
}

QStringList allUnset()
{
    QStringList names;
    for (const Table& t : all())
        names += unset(t.name, t.entries);
    // Sorting removes the dependence on registration order.
    names.sort();
    return names;
}

} // namespace HookTable
