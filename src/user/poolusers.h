#pragma once

#include "platform/clock/timers.h"

#include <QHash>
#include <QSet>
#include <QString>

class ZTUser;

// One ZTUser per user id for the whole session. A record the pool drops (Clear, the cleaning,
// a record replaced under its id) leaves the index at once; it is deleted only when nothing
// holds it (utils/holds.h: lists of users, Held<ZTUser>), at the next cleaning after its last
// holder let go. Holders of a plain QPointer see it go.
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
    // Records out of the index that are still held.
    static int retained() { return int(s_retired.size()); }

    static void start(); // the cleaning timer
    static void reset(); // tests: drops every record and the timer

    static QHash<QString, ZTUser*> indexByIds;
    static constexpr int CLEAN_ABOVE = 15000;
    static constexpr qint64 IDLE_MS = 300000;

private:
    // Deletes the record now or, while something holds it, at a later cleaning.
    static void drop(ZTUser* user);
    static void sweepRetired();

    static TimerId s_cleanTimer;
    static QSet<ZTUser*> s_retired;
};
