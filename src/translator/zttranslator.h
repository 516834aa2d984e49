#pragma once

#include "platform/rtmp/status.h"
#include "translator/reconnecter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class CallbackRouter;
class RtmpLink;
class ZTTranslatorClient;

// The session with the chat server: connects with the connect arguments, reconnects on
// loss (tunnelled from the fourth try), opens the user-directory link beside it, and carries
// every remote call of the client. The server's calls go through the router to the handler
// objects of the features; the session's own (start-up, log-in, end) are ZTTranslatorClient's.
//
// One failure of the link is one reconnect step (the transport error that precedes a Closed
// or Failed status only shows the connect screen). After the twelfth failed try the give-up
// popup shows once; its button starts a fresh cycle of tries, and until then the late tries
// of LateRetry go on (5 s growing to 30 s apart), so the session comes back without a
// restart of the client, and soon after the server does.
//
// Calls made while the link is not up wait for it (in order, at most MAX_QUEUED of them, each
// for at most QUEUE_TIMEOUT); a call that cannot be sent fails: its onError gets an
// information object with the code "NetConnection.Call.Failed" and lastError says why.
class ZTTranslator : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(const QVariant&)>;
    static constexpr int PROTOCOL_VERSION = 2;
    static constexpr qint64 RECONNECT_DELAY = 5000;
    // The longest wait between two late tries.
    static constexpr qint64 LATE_RETRY_DELAY = LateRetry::MAX_DELAY;
    static constexpr qint64 QUEUE_TIMEOUT = 30000;
    static constexpr int MAX_QUEUED = 100;

    explicit ZTTranslator(QObject* parent = nullptr);
    ~ZTTranslator() override;

    RtmpLink* connection = nullptr;
    ZTTranslatorClient* client() const { return m_client; }
    CallbackRouter* router() const { return m_router; }

    void start();
    void stop();
    // The address is the host, "/kite7/" and the instance id, without a scheme.
    void connectTo(const QString& address, bool tunnelled = false);
    void connectTo(const QString& host, const QString& appPath, bool tunnelled = false);
    void call(const QString& name, Responder responder = {}, const QVariantList& args = {}, Responder onError = {});
    // Opens the link again now with the connect arguments as they are now (a session id that
    // came while the link was still connecting); nothing while the link is up or stopped.
    void reconnectNow();
    // A fresh cycle of tries at once (the give-up popup's button).
    void retryNow();
    int queuedCalls() const { return int(m_queue.size()); }
    bool hasGivenUp() const { return m_gaveUp; }

    // Named stream slots of this connection; nothing opens them on the chat session yet.
    void addNetStream(const QString& name, std::function<void(const QString&)> callback);
    void removeNetStream(const QString& name);
    bool closeNetStream(const QString& name);

    void onReconnectError(const QVariant& info);

    QString url() const { return m_url; }
    bool isStarted() const { return m_listening; }
    bool isConnected() const { return m_connected; }
    Reconnecter& reconnecter() { return m_reconnecter; }
    // The connect arguments as they are sent now.
    QVariantList connectArgs() const;

    // What stopping the session empties beyond the session itself: the own streams are
    // unpublished first, the layout is cleared after the room is left. Set by the
    // composition root.
    std::function<void()> unpublishAll;
    std::function<void()> clearLayout;

signals:
    void started();
    void stopped();

private:
    void onStatus(const rtmp::Status& status);
    void onTransportError(const QString& message);
    void reconnect(const QVariant& info = {});
    void lateRetry();
    void sendQueued();
    void expireQueued();
    // Fails the waiting calls; all of them, or those that waited QUEUE_TIMEOUT.
    void failQueued(const QString& why, bool all);

    struct QueuedCall
    {
        QString name;
        Responder onResult;
        QVariantList args;
        Responder onError;
        qint64 since = 0;
    };

    ZTTranslatorClient* m_client = nullptr;
    CallbackRouter* m_router = nullptr;
    QString m_url;
    bool m_connected = false;
    bool m_listening = false;
    QHash<QString, QList<std::function<void(const QString&)>>> m_hash;
    Reconnecter m_reconnecter;
    QList<QMetaObject::Connection> m_listeners;
    QList<QueuedCall> m_queue;
    TimerId m_queueTimer = 0;
    LateRetry m_late;
    bool m_gaveUp = false;
    QPointer<QObject> m_giveUpPopup;
};
