#pragma once

#include <QList>
#include <QString>

// The fixed table of console systems: which core module a system key names, the keyboard keys
// of its gamepad (the key at index i drives input bit i) and the libretro button each drives.
// A key outside the table, or one without a core here ("gen", "bin"), is not playable; no
// other module is ever fetched or loaded.
namespace SystemTable {

struct System
{
    QString key; // "nes", "smc", ...
    bool playable = false; // a core of this system is in the table
    QList<int> keys; // Qt key codes, at most 12
    QList<int> buttons; // libretro joypad ids, one per key
    QString announced; // the keys as the chat line names them
};

// The entry of a system key; none (empty key) for a key outside the table.
System find(const QString& key);
QStringList keys();
// The path of a system's core on the content host.
QString corePath(const QString& key);

} // namespace SystemTable
