#pragma once

#include "platform/clock/timers.h"

#include <QHash>
#include <QString>

class ZTUser;

// One ZTUser per user id for the whole session. Records live until the pool is cleared or
// cleaned; holders that may outlive that keep a QPointer.
class PoolUsers
{
public:
    static ZTUser* getUserById(const QString& id);
    static ZTUser* getOrCreateGuest(const QString& id);
    static void addUser(ZTUser* user);
    // The record stays (holders share it) but counts as not loaded, so the next load asks
    // the directory again and refills this same record.
    static void deleteUser(const QString& id);
    static void Clear();
    static void autoClean();
    static bool contains(const QString& id) { return indexByIds.contains(id); }
    static int length() { return indexByIds.size(); }

    static void start(); // the cleaning timer
    static void reset(); // tests: drops every record and the timer

    static QHash<QString, ZTUser*> indexByIds;
    static constexpr int CLEAN_ABOVE = 15000;
    static constexpr qint64 IDLE_MS = 300000;

private:
    static TimerId s_cleanTimer;
};
