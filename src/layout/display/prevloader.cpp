/*
 * Fetches pictures by key for callers that wait with a callback. loadPrev answers from the cache
 * or queues the caller; tick moves the queued keys into a numbered batch and sends it; onReply or
 * expire then settles the batch through answer. Whichever of the two comes first takes the batch
 * out of m_batches, so the other finds nothing to do.
 */
#include "layout/display/prevloader.h"

#include "core/appcontext.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "platform/picture/picturedecoder.h"

#include <QVariantMap>

PrevLoader::PrevLoader(bool isLegions, QObject* parent)
    : QObject(parent)
    , m_isLegions(isLegions)
{
    Timers::every(TICK_MS, this, &PrevLoader::tick);
}

int PrevLoader::waiting(const QString& key) const
{
    int n = 0;
    for (const Waiter& w : m_queue.value(key))
        n += w.owner ? 1 : 0;
    return n;
}

void PrevLoader::loadPrev(const QString& key, QObject* owner, Callback callback)
{
    if (!callback)
        return;
    if (auto it = m_cache.constFind(key); it != m_cache.constEnd()) {
        callback(it->image);
        return;
    }
    if (!m_queue.contains(key))
        m_queueOrder.append(key);
    m_queue[key].append({owner, std::move(callback)});
    if (m_isLegions)
        tick();
}

// Removes one waiter per call, the first with this owner. The asked mark stays, so a reply already
// on its way still fills the cache.
void PrevLoader::stopLoadPrev(const QString& key, QObject* owner)
{
    auto it = m_queue.find(key);
    if (it == m_queue.end())
        return;
    for (int i = 0; i < it->size(); ++i) {
        if (it->at(i).owner == owner) {
            it->removeAt(i);
            break;
        }
    }
    if (it->isEmpty()) {
        m_queue.erase(it);
        m_queueOrder.removeAll(key);
    }
}

void PrevLoader::updateCahe(const QString& key, const QByteArray& picture)
{
    if (key.isEmpty() || picture.isEmpty() || picture.size() > MAX_BYTES)
        return;
    m_cache.insert(key, {Clock::elapsed(), picture});
}

void PrevLoader::tick()
{
    const qint64 now = Clock::elapsed();
    const qint64 life = lifetime();
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (now - it->time > life)
            it = m_cache.erase(it);
        else
            ++it;
    }
    QStringList keys;
    for (const QString& key : std::as_const(m_queueOrder)) {
        // A key stays in the queue order until it is answered; the asked mark keeps later ticks
        // from requesting it again.
        if (!m_asked.contains(key)) {
            m_asked.insert(key, true);
            keys.append(key);
        }
    }
    if (keys.isEmpty())
        return;
    const int batch = m_lastKey++;
    m_batches.insert(batch, keys);
    Timers::after(
        BATCH_TIMEOUT_MS, [this, batch] { expire(batch); }, this);
    AppContext* app = AppContext::get();
    if (!app) {
        expire(batch);
        return;
    }
    // The reply may arrive after the loader is gone, so the callback checks a guarded pointer
    // instead of using this.
    QPointer<PrevLoader> self(this);
    app->call(
        m_isLegions ? QStringLiteral("getEmblems") : QStringLiteral("getPrevs"),
        [self](const QVariant& reply) {
        if (self)
            self->onReply(reply);
        },
        {keys, batch});
}

void PrevLoader::onReply(const QVariant& reply)
{
    const QVariantMap m = reply.toMap();
    bool ok = false;
    // A missing key would convert to 0, which is also the first batch's number, so the conversion
    // flag has to be tested.
    const int batch = m.value(QStringLiteral("key")).toInt(&ok);
    if (!ok || !m_batches.contains(batch))
        return;
    const QStringList keys = m_batches.take(batch);
    const QVariantList list = m.value(QStringLiteral("list")).toList();
    for (int i = 0; i < keys.size(); ++i) {
        // Past the end of a short list this is an invalid value, which leaves bytes empty: the
        // waiters get none and nothing is cached.
        const QVariant entry = list.value(i);
        QByteArray bytes;
        if (entry.typeId() == QMetaType::QByteArray && entry.toByteArray().size() <= MAX_BYTES)
            bytes = entry.toByteArray();
        if (!bytes.isEmpty())
            m_cache.insert(keys.at(i), {Clock::elapsed(), bytes});
        answer(keys.at(i), bytes);
    }
}

void PrevLoader::expire(int batch)
{
    if (!m_batches.contains(batch))
        return;
    for (const QString& key : m_batches.take(batch))
        answer(key, {});
}

void PrevLoader::answer(const QString& key, const QByteArray& picture)
{
    // All records of the key go before any callback runs, so a callback that calls loadPrev for
    // the same key starts a new wait instead of changing the list being walked.
    m_asked.remove(key);
    const QList<Waiter> waiters = m_queue.take(key);
    m_queueOrder.removeAll(key);
    for (const Waiter& w : waiters)
        if (w.owner)
            w.fn(picture);
}

QImage PrevLoader::decode(const QByteArray& bytes) { return picture::decode(bytes, picture::Limits::preview()); }
