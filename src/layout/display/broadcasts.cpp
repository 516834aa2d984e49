/*
 * Keeps the client's registry of running broadcasts, with one list for order and one hash for
 * lookup by id. Records enter through a single publish, through addBroadcastToHash or through a
 * refill from the server's settings, and each entry is signalled to listeners. A record that ends
 * leaves both lookups at once but is deleted later, so pointers still in use stay valid for a
 * while. A refill loads the owners first and gives up if a newer one has begun meanwhile. The
 * state is shared by the whole process and has no locking.
 */
#include "layout/display/broadcasts.h"

#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayhooks.h"
#include "platform/clock/timers.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QJSEngine>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {
// Holds the same records as g_byId; take and retire change both together.
QList<Broadcast*> g_order; // registration order
QHash<QString, Broadcast*> g_byId;
QList<QPointer<Broadcast>> g_retired; // left the registry, deleted after RETIRE_MS
QHash<QString, bool> g_complained;
// A refill remembers its number and compares it when the users arrive, which tells an outdated
// answer from the current one.
int g_refill = 0; // generation of the chat server's list

// The caller makes sure that the id is free. The parent and the C++ ownership keep the QML engine
// from collecting a record that the registry still points to.
void take(Broadcast* b)
{
    b->setParent(Broadcasts::instance());
    QJSEngine::setObjectOwnership(b, QJSEngine::CppOwnership);
    g_order.append(b);
    g_byId.insert(b->id(), b);
}

// The start notice in the open chat room for an idol's or a friend's broadcast elsewhere.
void announce(Broadcast* b)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me || !b->user())
        return;
    if (RoomNavigator::currentRoomId() == b->roomId())
        return;
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return;
    MessageRender* line = nullptr;
    // Idols are matched by the room and friends by the broadcasting user. The idol test comes
    // first, so someone who is both gets one line.
    if (app->me->idols().contains(b->roomId()))
        line = room->idolStartPublish(b);
    else if (app->me->friends_uids().value(b->user()->id()).toBool())
        line = room->friendStartPublish(b);
    // No line, no sound: the room may decline to add the notice.
    if (line)
        DisplayHooks::get().playPublicSound();
}
} // namespace

Broadcasts* Broadcasts::instance()
{
    static Broadcasts* r = [] {
        auto* b = new Broadcasts;
        QJSEngine::setObjectOwnership(b, QJSEngine::CppOwnership);
        return b;
    }();
    return r;
}

QList<Broadcast*> Broadcasts::getPublicBroadcasts() { return g_order; }
int Broadcasts::count() { return g_order.size(); }

// Takes a record out of the lookups now and deletes it after RETIRE_MS. Callers may go on reading
// it in the same call, as endBroadcast does for its signal.
void Broadcasts::retire(Broadcast* b)
{
    g_byId.remove(b->id());
    g_order.removeOne(b);
    g_retired.append(b);
    b->cancelPreview();
    QPointer<Broadcast> guard(b);
    Timers::after(
        RETIRE_MS,
        [guard] {
        // Removed from the list before the deletion, while the guard still equals its entry. If
        // the record was deleted earlier, the guard is null and the delete does nothing.
        g_retired.removeAll(guard);
        delete guard.data();
        },
        b);
}

void Broadcasts::clear()
{
    const QList<Broadcast*> all = g_order;
    g_order.clear(); // one by one, each removal would search the whole list
    for (Broadcast* b : all)
        retire(b);
    // One signal stands for the whole list; no ended signal is sent for the single records.
    emit instance()->cleared();
}

Broadcast* Broadcasts::getPublicBroadcastByUid(const QString& uid)
{
    // A placeholder owner may have an empty id and an unset room, which would otherwise match an
    // empty uid.
    if (uid.isEmpty())
        return nullptr;
    for (Broadcast* b : std::as_const(g_order))
        if (b->user() && b->user()->id() == uid && b->roomId() == uid)
            return b;
    return nullptr;
}

Broadcast* Broadcasts::getAnyBroadcastByUid(const QString& uid)
{
    // A broadcast in the user's own room wins over one shown as a guest elsewhere, even if the
    // latter was registered earlier.
    if (Broadcast* b = getPublicBroadcastByUid(uid))
        return b;
    for (Broadcast* b : std::as_const(g_order))
        if (b->user() && b->user()->id() == uid)
            return b;
    return nullptr;
}

QList<Broadcast*> Broadcasts::getAllBroadcastsByUid(const QString& uid, const QString& type)
{
    QList<Broadcast*> out;
    for (Broadcast* b : std::as_const(g_order))
        if (b->user() && b->user()->id() == uid && (type.isEmpty() || b->type() == type))
            out.append(b);
    return out;
}

QList<Broadcast*> Broadcasts::getAllRoomBroadcasts(const QString& roomId)
{
    QList<Broadcast*> out;
    for (Broadcast* b : std::as_const(g_order))
        if (b->roomId() == roomId)
            out.append(b);
    return out;
}

Broadcast* Broadcasts::getBroadcast(const QString& id) { return g_byId.value(id); }

void Broadcasts::addBroadcastToHash(Broadcast* b)
{
    if (!b)
        return;
    Broadcast* old = g_byId.value(b->id());
    if (old == b)
        return;
    // The old record has to retire before the new one is taken: retire removes by id and would
    // otherwise drop the new entry from the hash. Adding the same record again does nothing.
    if (old)
        retire(old);
    take(b);
    emit instance()->started(b);
}

Broadcast* Broadcasts::startPublish(ZTUser* owner, const QString& type, const QString& streamName, double startTS,
                                    const QString& lang, int duration, const QString& title, const QString& coverURL,
                                    const QString& roomId)
{
    const QString id = Broadcast::makeId(owner ? owner->id() : QString(), type, startTS);
    // A known id reuses its record, so views holding it see the new values instead of a second
    // broadcast.
    Broadcast* b = g_byId.value(id);
    if (!b) {
        b = new Broadcast(owner, type, startTS);
        take(b);
    }
    b->setStreamName(streamName);
    b->setLang(lang);
    b->setDuration(duration);
    b->setTitle(title);
    b->setCoverURL(Broadcast::acceptedCover(type, coverURL));
    // An empty room leaves a reused record in the room it already had.
    if (!roomId.isEmpty())
        b->setRoomId(roomId);
    // Sent after the fields are filled, so listeners find a complete record.
    emit instance()->started(b);
    announce(b);
    return b;
}

void Broadcasts::endBroadcast(const QString& id)
{
    Broadcast* b = g_byId.value(id);
    if (!b)
        return;
    retire(b);
    // Listeners get a record that the registry no longer finds but that is still alive.
    emit instance()->ended(b);
}

bool Broadcasts::isUserPublish(const QString& uid) { return getPublicBroadcastByUid(uid) != nullptr; }

QString Broadcasts::getTitle(const QString& id)
{
    Broadcast* b = getBroadcast(id);
    return b ? b->title() : QStringLiteral("no Title");
}

QHash<QString, bool>& Broadcasts::complainedUsers() { return g_complained; }

void Broadcasts::refillFromSettings(const QVariantMap& settings, std::function<void()> done)
{
    const int generation = ++g_refill;
    // The old list goes even when the settings bring no new one; in that case done runs at once
    // and neither loading nor reloaded is sent.
    clear();
    if (!settings.contains(QStringLiteral("broadcasts"))) {
        if (done)
            done();
        return;
    }
    emit instance()->loading();
    const QVariantMap viewers = settings.value(QStringLiteral("viewers")).toMap();
    QStringList owners;
    QSet<QString> ownerSet;
    const QVariantMap list = settings.value(QStringLiteral("broadcasts")).toMap();
    // A hostile or overloaded server's list is cut before any record is made: the own user's
    // broadcasts first, then the most watched.
    struct Entry
    {
        QVariantMap object;
        bool own;
        int viewers;
    };
    AppContext* app = AppContext::get();
    const QString me = app && app->me ? app->me->id() : QString();
    QList<Entry> entries;
    entries.reserve(list.size());
    for (const QVariant& v : list) {
        QVariantMap o = v.toMap();
        const bool own = !me.isEmpty() && o.value(QStringLiteral("ownerId")).toString() == me;
        // Viewer counts are kept by room, so all broadcasts of one room get the same number; a
        // missing room counts as 0.
        const int n = viewers.value(o.value(QStringLiteral("roomId")).toString()).toInt();
        entries.append({std::move(o), own, n});
    }
    if (entries.size() > MAX_INIT_BROADCASTS) {
        // An own broadcast with 2 viewers comes before others with 50 and 7. Equal entries keep
        // the order of the server's map, as the sort is stable.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.own != b.own ? a.own : a.viewers > b.viewers; });
        entries.resize(MAX_INIT_BROADCASTS);
    }
    QList<QVariantMap> chosen;
    chosen.reserve(entries.size());
    for (Entry& e : entries) {
        const QString owner = e.object.value(QStringLiteral("ownerId")).toString();
        // Each owner is requested once, however many broadcasts they have.
        if (!owner.isEmpty() && !ownerSet.contains(owner)) {
            ownerSet.insert(owner);
            owners.append(owner);
        }
        chosen.append(std::move(e.object));
    }
    const QVariantMap locks = settings.value(QStringLiteral("locks")).toMap();
    UserLoaderGAE::loadUsers(owners, [generation, chosen, viewers, locks, done](const QMap<QString, ZTUser*>& users) {
        // A newer init emptied the registry meanwhile: this list is out of date.
        if (generation != g_refill)
            return;
        for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
            const int lock = locks.value(it.key()).toInt();
            // A lock of 0, or none at all, leaves the user's present lock as it is.
            if (lock != 0 && it.value())
                it.value()->setLock(lock);
        }
        // Read now, not when init came: the log-in in between makes the own id the own user's
        // record, which a record read before it would not be.
        for (const QVariantMap& o : chosen) {
            Broadcast* b = Broadcast::importFromFMS(o, instance());
            const int n = viewers.value(b->roomId()).toInt();
            // Replaces the count read from the object itself; a missing or zero count becomes 1.
            b->setViewers(n != 0 ? n : 1);
            // If two objects in the list share an id, the later one replaces the earlier.
            addBroadcastToHash(b);
        }
        emit instance()->reloaded();
        if (done)
            done();
    });
}

void Broadcasts::reset()
{
    // Makes a user load still under way count as outdated, so its answer cannot fill the emptied
    // registry.
    ++g_refill;
    const QList<Broadcast*> all = g_order;
    // The lookups are emptied before the records are deleted, so nothing reacting to a deletion
    // can find a dying record in them.
    g_order.clear();
    g_byId.clear();
    qDeleteAll(all);
    // Deletes without waiting for the timers. An entry whose record is already gone is null and is
    // passed over.
    for (const auto& b : std::as_const(g_retired))
        delete b.data();
    g_retired.clear();
    g_complained.clear();
}

ZT_STATIC_RESET(Broadcasts::reset)
