#pragma once

#include "platform/rtmp/status.h"
#include "translator/reconnecter.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>

class CallbackRouter;
class RtmpLink;
class ZTTranslatorClient;

// The session with the chat server: connects with the connect arguments, reconnects on
// loss (tunnelled from the fourth try), opens the user-directory link beside it, and carries
// every remote call of the client. The server's calls go through the router to the handler
// objects of the features; the session's own (start-up, log-in, end) are ZTTranslatorClient's.
class ZTTranslator : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(const QVariant&)>;
    static constexpr int PROTOCOL_VERSION = 2;
    static constexpr qint64 RECONNECT_DELAY = 5000;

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
    void call(const QString& name, Responder responder = {}, const QVariantList& args = {});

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

    ZTTranslatorClient* m_client = nullptr;
    CallbackRouter* m_router = nullptr;
    QString m_url;
    bool m_connected = false;
    bool m_listening = false;
    QHash<QString, QList<std::function<void(const QString&)>>> m_hash;
    Reconnecter m_reconnecter;
    QList<QMetaObject::Connection> m_listeners;
};
