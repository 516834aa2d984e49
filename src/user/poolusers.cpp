/*
 * Hands out user records by id, creating them on demand, and clears out idle ones. The
 * application's own user lives in AppContext and bypasses the index. Records replaced, cleared or
 * idle go through drop, which schedules deletion or parks them in s_retired while they are held.
 * The timer set by start runs autoClean, which frees parked records first and then thins the index
 * if it is large.
 */
#include "user/poolusers.h"

#include "core/staticreset.h"
#include "core/appcontext.h"
#include "platform/clock/clock.h"
#include "user/ztuserme.h"
#include "utils/holds.h"

QHash<QString, ZTUser*> PoolUsers::indexByIds;
TimerId PoolUsers::s_cleanTimer = 0;
QSet<ZTUser*> PoolUsers::s_retired;

namespace {
QObject* poolOwner()
{
    static QObject* owner = new QObject;
    return owner;
}
ZTUser* ownRecord(const QString& id)
{
    AppContext* app = AppContext::get();
    if (app && app->me && !id.isEmpty() && app->me->id() == id)
        return app->me;
    return nullptr;
}
} // namespace

ZTUser* PoolUsers::getUserById(const QString& id)
{
    if (ZTUser* me = ownRecord(id))
        return me;
    ZTUser* u = indexByIds.value(id);
    if (!u) {
        u = new ZTUser(id, poolOwner());
        addUser(u);
    }
    // Every lookup restarts the idle period that autoClean measures, so records in regular use
    // stay.
    u->setLastActivity(Clock::elapsed());
    return u;
}

ZTUser* PoolUsers::getOrCreateGuest(const QString& id)
{
    ZTUser* u = getUserById(id);
    u->setOnline(true);
    u->setAvatar(u->nick());
    return u;
}

void PoolUsers::addUser(ZTUser* user)
{
    if (!user || ownRecord(user->id()))
        return;
    ZTUser*& slot = indexByIds[user->id()];
    if (slot && slot != user)
        drop(slot);
    slot = user;
    // A parked record that returns to the index must leave s_retired, or the next sweep could
    // delete it while it is indexed.
    s_retired.remove(user);
}

void PoolUsers::drop(ZTUser* user)
{
    if (Holds::isHeld(user))
        s_retired.insert(user);
    else
        user->deleteLater();
}

void PoolUsers::sweepRetired()
{
    for (auto it = s_retired.begin(); it != s_retired.end();) {
        if (Holds::isHeld(*it)) {
            ++it;
        } else {
            (*it)->deleteLater();
            it = s_retired.erase(it);
        }
    }
}

void PoolUsers::deleteUser(const QString& id)
{
    if (ZTUser* u = ownRecord(id))
        u->setIsFullInfo(false);
    else if (ZTUser* r = indexByIds.value(id))
        r->setIsFullInfo(false);
}

void PoolUsers::Clear()
{
    // The index is emptied before any record is dropped, so lookups from then on create new
    // records.
    const QHash<QString, ZTUser*> old = std::exchange(indexByIds, {});
    for (ZTUser* u : old)
        drop(u);
}

void PoolUsers::autoClean()
{
    sweepRetired();
    // Idle records stay as long as the index has at most CLEAN_ABOVE entries; parked ones were
    // swept above regardless.
    if (indexByIds.size() <= CLEAN_ABOVE)
        return;
    const qint64 now = Clock::elapsed();
    for (auto it = indexByIds.begin(); it != indexByIds.end();) {
        // A record idle for exactly 300000 stays, and one idle for 300001 goes.
        if (now - it.value()->lastActivity() > IDLE_MS) {
            drop(it.value());
            it = indexByIds.erase(it);
        } else {
            ++it;
        }
    }
}

void PoolUsers::start()
{
    // A non-zero id means the timer is already running, so repeated calls do not add another.
    if (!s_cleanTimer)
        s_cleanTimer = Timers::every(60000, [] { autoClean(); });
}

void PoolUsers::reset()
{
    Timers::cancel(s_cleanTimer);
    // Deletes immediately and without asking Holds, unlike drop, so no holder may use a record
    // afterwards.
    for (ZTUser* u : std::as_const(indexByIds))
        delete u;
    indexByIds.clear();
    for (ZTUser* u : std::as_const(s_retired))
        delete u;
    s_retired.clear();
}

ZT_STATIC_RESET(PoolUsers::reset)
