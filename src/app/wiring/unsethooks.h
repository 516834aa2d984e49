#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The hooks the composition root leaves unset on purpose, each with why: a feature not built
// yet (by the title of its issue), or "nothing happens" where the client does nothing there.
// Every other entry of every hook table is installed by Wiring::install; the hook-table test
// fails naming any that is not.
namespace Wiring {

// "Table.entry" -> why it stays unset.
const QMap<QString, QString>& knownUnsetHooks();

// What is wrong with `unset` (the "Table.entry" names left unset) against `known`: each unset
// entry that is not listed, and each listed one that is installed after all (the list then
// says something untrue). Empty when the two agree.
QStringList hookListMismatches(const QStringList& unset, const QMap<QString, QString>& known);

} // namespace Wiring
