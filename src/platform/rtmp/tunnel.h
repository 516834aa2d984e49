#pragma once

// Server end of the RTMP HTTP tunnel and the listening sockets of the server role.

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <optional>

#include "platform/rtmp/transport.h"

namespace rtmp {

// A QTcpServer whose sockets are QSslSockets starting server encryption when ssl is set.
class SocketServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit SocketServer(std::optional<QSslConfiguration> ssl, QObject* parent = nullptr)
        : QTcpServer(parent)
        , m_ssl(std::move(ssl))
    {}
    bool isTls() const { return m_ssl.has_value(); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    std::optional<QSslConfiguration> m_ssl;
};

class TunnelSession;

// RTMPT over HTTP/1.1: "/open/1" makes a session and answers its id; "/send/<id>/<seq>" delivers
// the body and "/idle/<id>/<seq>" polls; both answer a one-byte polling interval followed by
// what the session has to send; "/close/<id>/<seq>" ends it. Bodies are application/x-fcs.
class TunnelServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxHead = 16384; // request line and header lines: 431 above
    TunnelServer(std::optional<QSslConfiguration> ssl, int sessionIdleMs, qint64 maxBody, QObject* parent = nullptr);
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_server->serverPort(); }
    QString errorString() const { return m_server->errorString(); }
    void close();
    bool isTls() const { return m_server->isTls(); }

signals:
    void newTransport(rtmp::Transport* transport); // the receiver takes ownership

private:
    friend class TunnelSession;
    void onConnection(QTcpSocket* socket);
    void onReadable(QTcpSocket* socket);
    QByteArray handle(const QByteArray& method, const QByteArray& path, const QByteArray& body, int* status);

    SocketServer* m_server;
    int m_idleMs;
    qint64 m_maxBody;
    QHash<QString, QPointer<TunnelSession>> m_sessions;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHostAddress m_currentPeer;
};

class TunnelSession : public Transport
{
    Q_OBJECT
public:
    TunnelSession(TunnelServer* hub, const QString& id, bool tls, const QHostAddress& peer, int idleMs);
    ~TunnelSession() override;
    void write(const QByteArray& data) override;
    void close() override;
    bool isTls() const override { return m_tls; }
    bool isTunnel() const override { return true; }
    QHostAddress peerAddress() const override { return m_peer; }
    qint64 pendingBytes() const override { return m_outbox.size(); }

private:
    friend class TunnelServer;
    QByteArray take(); // interval byte and the outbox
    void touch();
    void end();

    QPointer<TunnelServer> m_hub;
    QString m_id;
    bool m_tls;
    QHostAddress m_peer;
    QByteArray m_outbox;
    int m_emptyStreak = 0;
    quint32 m_lastSeq = 0;
    bool m_seqSeen = false;
    bool m_closing = false;
    bool m_ended = false;
    QTimer m_idle;
};

} // namespace rtmp
