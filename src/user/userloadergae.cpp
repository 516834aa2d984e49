/*
 * Fetches user records from the directory and hands them to callers through callbacks.
 * UserLoaderGAE answers at once when the pooled record is full; otherwise the id waits in a queue,
 * or in a pack for a group of ids. A timer started by start() runs batch(), which empties both
 * into requests on the single AMSUserLoader link. That class gives each request a key, matches
 * replies by it and retries a failure once. When the last part of a batch is in, onBatchReply
 * fills the pool first and then runs the callbacks.
 */
#include "user/userloadergae.h"

#include "core/staticreset.h"
#include "core/preloaderconfig.h"
#include "core/appcontext.h"
#include "platform/clock/clock.h"
#include "core/jsonapi.h"
#include "core/rtmplink.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QRandomGenerator>
#include <QUrlQuery>

QStringList UserLoaderGAE::s_queueOrder;
QHash<QString, QList<UserLoaderGAE::Callback>> UserLoaderGAE::s_queue;
QList<UserLoaderGAE::PackEntry> UserLoaderGAE::s_packs;
QSet<const QStringList*> UserLoaderGAE::s_stopKeys;
AMSUserLoader* UserLoaderGAE::s_connection = nullptr;
TimerId UserLoaderGAE::s_batchTimer = 0;

// ---- AMSUserLoader

AMSUserLoader::AMSUserLoader(QObject* parent)
    : QObject(parent)
{
    m_link = RtmpLink::create(this, this);
    QObject::connect(m_link, &RtmpLink::status, this, &AMSUserLoader::onStatus);
    // The sweep runs once a minute against a 30-second limit, so a lost request is noticed roughly
    // 30 to 90 seconds after it was sent.
    m_checkTimer = Timers::every(60000, this, &AMSUserLoader::checkRequests);
}

void AMSUserLoader::connectTo(const QUrl& url)
{
    // Set even when the link is already up at this address, so that a later drop is followed by a
    // reopen.
    reconnectNeeded = true;
    if (m_link->isConnected() && m_url == url)
        return;
    m_url = url;
    Timers::cancel(m_reopenTimer);
    m_link->open(url);
}

void AMSUserLoader::close()
{
    reconnectNeeded = false;
    // A stopped session does not reopen the link, not even from a reopen already waiting.
    Timers::cancel(m_reopenTimer);
    m_link->close();
}

bool AMSUserLoader::isConnected() const { return m_link->isConnected(); }

void AMSUserLoader::onStatus(const rtmp::Status& s)
{
    if (s.code == QLatin1String("NetConnection.Connect.Success")) {
        // A link that is up needs no reopen; one still waiting would drop it again.
        Timers::cancel(m_reopenTimer);
        emit connectedChanged(true);
        return;
    }
    if (s.code != QLatin1String("NetConnection.Connect.Failed") && s.code != QLatin1String("NetConnection.Connect.Rejected")
        && s.code != QLatin1String("NetConnection.Connect.Closed"))
        return;
    emit connectedChanged(false);
    if (!reconnectNeeded)
        return;
    ++reconnectedCount;
    // The count was just raised, so the first drop gives a bound of 2 * 4000 = 8000 ms, the fourth
    // 20000 and the fifth wraps to 4000. The real wait is random below the bound, which spreads
    // out clients that lost the link together.
    const qint64 bound = qint64(reconnectedCount % 5 + 1) * 4000;
    const qint64 delay = qint64(QRandomGenerator::global()->bounded(double(bound)));
    Timers::cancel(m_reopenTimer);
    m_reopenTimer = Timers::after(
        delay,
        [this] {
        // The timer has fired, so its handle is cleared before the link is opened.
        m_reopenTimer = 0;
        if (reconnectNeeded)
            m_link->open(m_url);
        },
        this);
}

QString AMSUserLoader::makeKey() const
{
    AppContext* app = AppContext::get();
    const QString own = app && app->me ? app->me->id() : QString();
    if (!own.isEmpty()) {
        // The key is the own id followed by the elapsed milliseconds; if the one ending in 5000 is
        // still pending, 5001 is tried.
        qint64 t = Clock::elapsed();
        QString key = own + QString::number(t);
        while (m_requests.contains(key))
            key = own + QString::number(++t); // two requests in one millisecond stay apart
        return key;
    }
    QString key;
    do {
        // Without an own id, the clock time plus a random fraction serves as the key, drawn again
        // while it is taken.
        key = QString::number(double(Clock::now()) + QRandomGenerator::global()->generateDouble(), 'f', 6);
    } while (m_requests.contains(key));
    return key;
}

void AMSUserLoader::send(Request r)
{
    const QString key = makeKey();
    r.sent = Clock::elapsed();
    // Copied first, because the request is moved into the table before the call goes out. The send
    // time is new on each attempt, so a retry gets the full time limit again.
    const QStringList ids = r.ids;
    m_requests.insert(key, std::move(r));
    m_link->call(QStringLiteral("loadUsers"), {}, {ids, key});
}

void AMSUserLoader::loadUsers(const QStringList& ids, UsersCallback callback)
{
    Request r;
    r.ids = ids;
    r.callback = std::move(callback);
    send(std::move(r));
}

// A failed or timed-out request is asked once more, then answered with nothing, so that
// the callers waiting on it go on with the records they have.
void AMSUserLoader::fail(const QString& key)
{
    // Taking the request out retires its key. The retry goes out under a new one, so a late reply
    // to the first attempt finds nothing. An unknown key yields a request without a callback and
    // ends here.
    Request r = m_requests.take(key);
    if (!r.callback)
        return;
    if (r.attempts == 0) {
        r.attempts = 1;
        send(std::move(r));
        return;
    }
    r.callback({});
}

void AMSUserLoader::onLoadUsers(const QVariant& users, const QVariant& key)
{
    const QString k = key.toString();
    // The key may already have been retired by a timeout; such a reply is dropped, so a callback
    // is not run twice.
    if (!m_requests.contains(k))
        return;
    Request r = m_requests.take(k);
    if (r.callback)
        r.callback(users.toMap());
}

void AMSUserLoader::onErrorLoadUsers(const QVariant& key) { fail(key.toString()); }

void AMSUserLoader::u(const QVariant& id) { PoolUsers::deleteUser(id.toString()); }

void AMSUserLoader::uncacheUser(const QString& id)
{
    if (m_link->isConnected())
        m_link->call(QStringLiteral("uncacheUser"), {}, {id});
}

void AMSUserLoader::checkRequests()
{
    const qint64 now = Clock::elapsed();
    // The keys are collected first because fail() removes and inserts requests, which must not
    // happen while the table is being iterated.
    QStringList old;
    for (auto it = m_requests.constBegin(); it != m_requests.constEnd(); ++it) {
        if (now - it.value().sent > REQUEST_TTL)
            old.append(it.key());
    }
    for (const QString& k : old)
        fail(k);
}

// ---- UserLoaderGAE

AMSUserLoader* UserLoaderGAE::connection()
{
    // Created on first use and without a parent; reset() deletes it.
    if (!s_connection)
        s_connection = new AMSUserLoader;
    return s_connection;
}

void UserLoaderGAE::start()
{
    // A second start keeps the running timer.
    if (!s_batchTimer)
        s_batchTimer = Timers::every(500, [] { batch(); });
}

void UserLoaderGAE::reset()
{
    Timers::cancel(s_batchTimer);
    // Waiting callbacks are dropped here without being called.
    s_queueOrder.clear();
    s_queue.clear();
    s_packs.clear();
    s_stopKeys.clear();
    delete s_connection;
    s_connection = nullptr;
}

int UserLoaderGAE::queuedIds()
{
    // An id wanted by several callers or packs counts once.
    QSet<QString> ids(s_queueOrder.begin(), s_queueOrder.end());
    for (const PackEntry& p : std::as_const(s_packs))
        ids.unite(QSet<QString>(p.pack->begin(), p.pack->end()));
    return int(ids.size());
}

void UserLoaderGAE::connect(const QUrl& address) { connection()->connectTo(address); }

void UserLoaderGAE::close() { connection()->close(); }

void UserLoaderGAE::load(const QString& id, Callback callback)
{
    // Directory ids have 32 characters; anything else gets a guest record without a request. Here,
    // and for a full record below, the callback runs before load() returns, so callers must have
    // their state ready.
    if (id.isEmpty() || id.size() != 32) {
        callback(PoolUsers::getOrCreateGuest(id));
        return;
    }
    ZTUser* u = PoolUsers::getUserById(id);
    if (u->isFullInfo()) {
        callback(u);
        return;
    }
    auto it = s_queue.find(id);
    // An id enters the order list only with its first caller; later callers just add a callback.
    // The list and the hash must hold the same ids.
    if (it == s_queue.end()) {
        s_queueOrder.append(id);
        it = s_queue.insert(id, {});
    }
    it->append(std::move(callback));
}

UserLoaderGAE::Pack UserLoaderGAE::enqueuePack(QStringList missing, UsersCallback callback, QMap<QString, ZTUser*> result)
{
    if (missing.isEmpty()) {
        // With nothing to fetch, the callback runs before the caller has the returned pack, and
        // that pack is null.
        callback(result);
        return {};
    }
    missing.removeDuplicates();
    Pack pack = std::make_shared<const QStringList>(std::move(missing));
    s_packs.append({pack, std::move(callback), std::move(result)});
    return pack;
}

UserLoaderGAE::Pack UserLoaderGAE::loadUsers(const QStringList& ids, UsersCallback callback)
{
    QMap<QString, ZTUser*> result;
    QStringList missing;
    for (const QString& id : ids) {
        if (ZTUser::isGuestUser(id)) {
            // Guests and full records go into the result now; only the others are asked for, and
            // the callback gets them all in one map.
            result.insert(id, PoolUsers::getOrCreateGuest(id));
            continue;
        }
        ZTUser* u = PoolUsers::getUserById(id);
        if (u->isFullInfo())
            result.insert(id, u);
        else
            missing.append(id);
    }
    return enqueuePack(std::move(missing), std::move(callback), std::move(result));
}

UserLoaderGAE::Pack UserLoaderGAE::loadUsers(const QVariantMap& idKeys, UsersCallback callback)
{
    QMap<QString, ZTUser*> result;
    QStringList missing;
    // Only the keys of the map matter; they are the user ids.
    for (auto it = idKeys.constBegin(); it != idKeys.constEnd(); ++it) {
        ZTUser* u = PoolUsers::getUserById(it.key());
        if (u->isFullInfo())
            result.insert(it.key(), u);
        else
            missing.append(it.key());
    }
    return enqueuePack(std::move(missing), std::move(callback), std::move(result));
}

void UserLoaderGAE::stopLoadUsers(const Pack& pack)
{
    // Null is what a call answered at once returned, so there is nothing to stop.
    if (pack)
        s_stopKeys.insert(pack.get());
}

void UserLoaderGAE::uncacheUser(const QString& id)
{
    // Both copies must go: dropping only the pooled record would leave the directory's cached one
    // to be loaded again.
    PoolUsers::deleteUser(id);
    connection()->uncacheUser(id);
}

void UserLoaderGAE::deleteUser(const QString& id) { PoolUsers::deleteUser(id); }

void UserLoaderGAE::batch()
{
    // While the link is down the queues are left alone and go out with the first batch after it is
    // back.
    if (!connection()->isConnected())
        return;
    QStringList ids = s_queueOrder;
    for (const PackEntry& p : std::as_const(s_packs))
        ids.append(*p.pack);
    ids.removeDuplicates();
    if (ids.isEmpty())
        return;
    // The queues are emptied before anything is sent. Ids asked for from now on gather for the
    // next batch, while the callbacks below carry the ones taken here.
    const QStringList queueIds = std::exchange(s_queueOrder, {});
    const QHash<QString, QList<Callback>> queue = std::exchange(s_queue, {});
    const QList<PackEntry> packs = std::exchange(s_packs, {});
    struct Parts
    {
        int waiting = 0;
        QVariantMap users;
    };
    auto parts = std::make_shared<Parts>();
    // Rounded up: 2500 ids give (2500 + 999) / 1000 = 3 requests. The full number is set before
    // the first request goes out, so an early answer cannot finish the batch.
    parts->waiting = int((ids.size() + MAX_IDS_PER_REQUEST - 1) / MAX_IDS_PER_REQUEST);
    for (qsizetype from = 0; from < ids.size(); from += MAX_IDS_PER_REQUEST) {
        connection()->loadUsers(ids.mid(from, MAX_IDS_PER_REQUEST),
                                [parts, queueIds, queue, packs](const QVariantMap& users) {
            parts->users.insert(users);
            // A request that failed twice arrives as an empty map and still counts, so one lost
            // part does not hold up the others.
            if (--parts->waiting == 0)
                onBatchReply(parts->users, queueIds, queue, packs);
        });
    }
}

void UserLoaderGAE::onBatchReply(const QVariantMap& users, const QStringList& queueIds,
                                 const QHash<QString, QList<Callback>>& queue, const QList<PackEntry>& packs)
{
    // All records are filled before the first callback, so a callback can also look up other users
    // of the same batch.
    for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
        ZTUser* u = ZTUser::createFromGAE(it.value().toMap(), it.key());
        PoolUsers::addUser(u);
    }
    for (const QString& id : queueIds) {
        // An id the directory did not return is answered too, with the pool's record as it stands,
        // which may not be full.
        ZTUser* u = PoolUsers::getUserById(id);
        for (const Callback& cb : queue.value(id))
            cb(u);
    }
    for (PackEntry p : packs) {
        if (s_stopKeys.contains(p.pack.get()))
            continue;
        for (const QString& id : *p.pack)
            p.result.insert(id, PoolUsers::getUserById(id));
        p.callback(p.result);
    }
    // Requests made while this batch was under way are served now where they can be.
    const QStringList waiting = s_queueOrder;
    // Walks a copy, since the loop removes served ids from the queue and callbacks may add new
    // ones.
    for (const QString& id : waiting) {
        ZTUser* u = PoolUsers::getUserById(id);
        if (!u->isFullInfo())
            continue;
        // Taken out before the callbacks run, so a callback that asks for the same id again starts
        // a new entry.
        const QList<Callback> cbs = s_queue.take(id);
        s_queueOrder.removeAll(id);
        for (const Callback& cb : cbs)
            cb(u);
    }
    for (int i = 0; i < s_packs.size();) {
        // The index moves on only past a pack that stays; removing one brings the next pack to the
        // same position.
        PackEntry& p = s_packs[i];
        bool all = !s_stopKeys.contains(p.pack.get());
        for (const QString& id : *p.pack) {
            if (!all)
                break;
            all = PoolUsers::getUserById(id)->isFullInfo();
        }
        if (!all) {
            ++i;
            continue;
        }
        PackEntry done = s_packs.takeAt(i);
        for (const QString& id : *done.pack)
            done.result.insert(id, PoolUsers::getUserById(id));
        done.callback(done.result);
    }
    s_stopKeys.clear();
}

void UserLoaderGAE::loadByZID(const QString& platformId, Callback onLoad, std::function<void()> onError)
{
    // The id is percent-encoded so that a slash or question mark in it stays part of the path
    // segment.
    const QString url = PreloaderConfig::ZELVARA_SITE_URL() + QStringLiteral("social/getuserid/")
                        + QString::fromUtf8(QUrl::toPercentEncoding(platformId));
    JSONAPI::load(
        url,
        [onLoad, onError](const QVariant& reply) {
        const QVariantMap m = reply.toMap();
        if (m.contains(QStringLiteral("userid"))) {
            // A found user goes through the normal load, so the answer may wait for a batch. The
            // error callback may be empty; the load callback must be callable.
            load(m.value(QStringLiteral("userid")).toString(), onLoad);
        } else if (onError) {
            onError();
        }
        },
        QStringLiteral("GET"), {}, true,
        [onError] {
        if (onError)
            onError();
    });
}

ZT_STATIC_RESET(UserLoaderGAE::reset)
