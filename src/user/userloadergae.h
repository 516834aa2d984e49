#pragma once

#include "platform/clock/timers.h"
#include "platform/rtmp/status.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class RtmpLink;
class ZTUser;

// The link to the user directory: remote calls both ways, reopened by itself after a
// random delay while it is wanted.
class AMSUserLoader : public QObject
{
    Q_OBJECT
public:
    using UsersCallback = std::function<void(const QVariantMap& users)>;

    explicit AMSUserLoader(QObject* parent = nullptr);

    void connectTo(const QUrl& url);
    void close();
    bool isConnected() const;
    QUrl url() const { return m_url; }
    RtmpLink* link() const { return m_link; }

    // Asks for the records; the callback gets the users map (empty when the request failed
    // twice or timed out twice).
    void loadUsers(const QStringList& ids, UsersCallback callback);
    void uncacheUser(const QString& id);
    void checkRequests();
    int pendingRequests() const { return int(m_requests.size()); }

    bool reconnectNeeded = true;
    int reconnectedCount = 0;
    static constexpr qint64 REQUEST_TTL = 30000;

    // The directory's calls.
    Q_INVOKABLE void onLoadUsers(const QVariant& users, const QVariant& key);
    Q_INVOKABLE void onErrorLoadUsers(const QVariant& key);
    Q_INVOKABLE void u(const QVariant& id);

signals:
    void connectedChanged(bool connected);

private:
    struct Request
    {
        qint64 sent = 0;
        QStringList ids;
        UsersCallback callback;
        int attempts = 0;
    };
    QString makeKey() const;
    void send(Request r);
    void fail(const QString& key);
    void onStatus(const rtmp::Status& s);

    RtmpLink* m_link = nullptr;
    QUrl m_url;
    QHash<QString, Request> m_requests;
    TimerId m_checkTimer = 0;
    TimerId m_reopenTimer = 0;
};

// Hands full user records to callers; ids not yet loaded wait for the next 500 ms batch,
// which asks the directory once for every id however many callers wait. A batch above the
// directory's limit goes out as several requests of at most MAX_IDS_PER_REQUEST ids and is
// answered when all of them are.
class UserLoaderGAE
{
public:
    using Callback = std::function<void(ZTUser*)>;
    using UsersCallback = std::function<void(const QMap<QString, ZTUser*>&)>;
    using Pack = std::shared_ptr<const QStringList>;
    static constexpr int MAX_IDS_PER_REQUEST = 1000;

    static void connect(const QUrl& address);
    static void close();
    static void load(const QString& id, Callback callback);
    static Pack loadUsers(const QStringList& ids, UsersCallback callback);
    static Pack loadUsers(const QVariantMap& idKeys, UsersCallback callback);
    static void stopLoadUsers(const Pack& pack);
    static void uncacheUser(const QString& id);
    static void deleteUser(const QString& id);
    static void loadByZID(const QString& platformId, Callback onLoad, std::function<void()> onError);

    static AMSUserLoader* connection();
    static void batch();
    static void start(); // the batch timer
    static void reset(); // tests: empties the queues, drops the link and the timer
    static int queuedIds();

private:
    struct PackEntry
    {
        Pack pack;
        UsersCallback callback;
        QMap<QString, ZTUser*> result;
    };
    static Pack enqueuePack(QStringList missing, UsersCallback callback, QMap<QString, ZTUser*> result);
    static void onBatchReply(const QVariantMap& users, const QStringList& queueIds,
                             const QHash<QString, QList<Callback>>& queue, const QList<PackEntry>& packs);

    static QStringList s_queueOrder;
    static QHash<QString, QList<Callback>> s_queue;
    static QList<PackEntry> s_packs;
    static QSet<const QStringList*> s_stopKeys;
    static AMSUserLoader* s_connection;
    static TimerId s_batchTimer;
};
