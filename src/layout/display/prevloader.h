#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// A picture received by key, with the time it was stored (ms since the client started).
struct PrevCache
{
    qint64 time = 0;
    QByteArray image;
};

// Pictures by key over the chat server, asked in batches with a short-lived cache: camera
// previews by user id ("getPrevs"), or legion emblems by legion id ("getEmblems"). The
// application object holds one of each, `prevLoader` and `emblemLoader`.
//
//   app->prevLoader->loadPrev(uid, this, [this](const QByteArray& jpeg) { ... });   // none: empty
//   app->prevLoader->stopLoadPrev(uid, this);
//   app->emblemLoader->updateCahe(legionId, bytes);
//
// Every 2000 ms a tick drops cache entries past their lifetime (120 s for previews, 10 min for
// emblems) and asks for every waiting key not yet asked, as one call with the next batch key
// (0, 1, 2 ...); an emblem request ticks at once. A cached key answers inside loadPrev. The
// reply ({"list": bytes or none per key, "key": batch}) caches each picture and calls every
// waiting callback of its key in order. A batch without a reply for 30 s, and the keys a short
// reply leaves out, end with none for their callbacks, and those keys are asked again at their
// next use. Pictures above MAX_BYTES count as none. A callback is known by its owner object,
// as the stream slots know theirs; an owner that is destroyed is never called.
class PrevLoader : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QByteArray& picture)>;
    static constexpr qint64 TICK_MS = 2000;
    static constexpr qint64 PREVIEW_LIFETIME_MS = 120000;
    static constexpr qint64 EMBLEM_LIFETIME_MS = 600000;
    static constexpr qint64 BATCH_TIMEOUT_MS = 30000;
    static constexpr int MAX_BYTES = 512 * 1024;

    explicit PrevLoader(bool isLegions, QObject* parent = nullptr);

    bool isLegions() const { return m_isLegions; }
    qint64 lifetime() const { return m_isLegions ? EMBLEM_LIFETIME_MS : PREVIEW_LIFETIME_MS; }

    void loadPrev(const QString& key, QObject* owner, Callback callback);
    void stopLoadPrev(const QString& key, QObject* owner);
    void updateCahe(const QString& key, const QByteArray& picture);

    // One tick (the timer's; also at once after an emblem request).
    void tick();

    bool isCached(const QString& key) const { return m_cache.contains(key); }
    bool isAsked(const QString& key) const { return m_asked.contains(key); }
    int waiting(const QString& key) const;
    int openBatches() const { return int(m_batches.size()); }

    // Server bytes as a picture, within picture::Limits::preview(); a null picture otherwise.
    // Views decode off the event thread with picture::decodeAsync and the same limits.
    static QImage decode(const QByteArray& bytes);

private:
    struct Waiter
    {
        QPointer<QObject> owner;
        Callback fn;
    };
    void onReply(const QVariant& reply);
    void answer(const QString& key, const QByteArray& picture);
    void expire(int batch);

    bool m_isLegions;
    int m_lastKey = 0;
    QHash<QString, QList<Waiter>> m_queue;
    QStringList m_queueOrder; // keys in the order they first waited
    QHash<int, QStringList> m_batches;
    QHash<QString, bool> m_asked;
    QHash<QString, PrevCache> m_cache;
};
