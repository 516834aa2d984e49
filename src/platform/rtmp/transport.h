#pragma once

// Byte pipes under a session: TCP or TLS sockets, and the client end of the HTTP tunnel.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

class QTcpSocket;
class QNetworkAccessManager;
class QNetworkReply;

namespace rtmp {

class Transport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void open() {} // client ends: connect; opened() or failed() follows
    virtual void write(const QByteArray& data) = 0;
    // Ends the pipe after what was written has gone out; emits nothing afterwards.
    virtual void close() = 0;
    virtual bool isTls() const { return false; }
    virtual bool isTunnel() const { return false; }
    virtual QHostAddress peerAddress() const { return {}; }
    // Written but not yet handed to the network; sent() follows when this goes down.
    virtual qint64 pendingBytes() const { return 0; }

signals:
    void opened();
    void sent();
    void received(const QByteArray& data);
    void failed(const QString& message); // network failure; nothing follows
    void peerClosed(); // the peer ended the pipe; nothing follows
};

// A TCP or TLS socket: either connecting (client) or accepted (server).
class SocketTransport : public Transport
{
    Q_OBJECT
public:
    // Takes ownership of an accepted, already connected (or encrypting) socket.
    explicit SocketTransport(QTcpSocket* socket, bool tls, QObject* parent = nullptr);
    // A client connection; open() starts it.
    SocketTransport(const QString& host, quint16 port, bool tls, const QSslConfiguration& ssl, QObject* parent = nullptr);
    ~SocketTransport() override;
    void open() override;
    void write(const QByteArray& data) override;
    void close() override;
    bool isTls() const override { return m_tls; }
    QHostAddress peerAddress() const override;
    qint64 pendingBytes() const override;
    // See Options::pinnedCertificateSha256; before open().
    void setPinnedCertificate(const QByteArray& sha256) { m_pin = sha256; }

private:
    void wire();
    bool pinned() const;
    QByteArray m_pin;
    QTcpSocket* m_socket = nullptr;
    QString m_host;
    quint16 m_port = 0;
    bool m_tls = false;
    bool m_done = false;
    QSslConfiguration m_ssl;
    QHostAddress m_peer;
};

// Client end of RTMPT: "/open/1", then "/send/<id>/<seq>" with what there is to send or
// "/idle/<id>/<seq>" to poll, one request at a time so the bytes keep their order.
class TunnelClientTransport : public Transport
{
    Q_OBJECT
public:
    TunnelClientTransport(const QString& host, quint16 port, bool tls, const QSslConfiguration& ssl,
                          int requestTimeoutMs, QObject* parent = nullptr);
    ~TunnelClientTransport() override;
    void open() override;
    void write(const QByteArray& data) override;
    void close() override;
    bool isTls() const override { return m_tls; }
    bool isTunnel() const override { return true; }
    qint64 pendingBytes() const override { return m_outbox.size() + m_inflightBytes; }

private:
    void post(const QString& path, const QByteArray& body);
    void onFinished(QNetworkReply* reply);
    void pump();
    QUrl urlFor(const QString& path) const;

    QNetworkAccessManager* m_nam;
    QPointer<QNetworkReply> m_inflight;
    QString m_host;
    quint16 m_port;
    bool m_tls;
    QSslConfiguration m_ssl;
    int m_timeout;
    QString m_id;
    quint32 m_seq = 0;
    QByteArray m_outbox;
    qint64 m_inflightBytes = 0; // the body of the send request on its way
    QTimer m_poll;
    bool m_done = false;
    bool m_closing = false;
};

QSslConfiguration sslConfigurationFor(const QSslConfiguration& base, const QString& caFile, QString* error);

} // namespace rtmp
