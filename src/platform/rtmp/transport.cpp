/*
 * Carries a byte stream either over a TCP or TLS socket or over a chain of HTTP POST requests, and
 * turns what happens there into the transport's signals. The socket class forwards socket events
 * as they come. The tunnel class is driven by its own replies: a finished request leads to the
 * next one, at once or through the poll timer. In both, m_done marks the end; it is set before
 * failed() or peerClosed() goes out, and handlers test it first, so a second ending is not
 * reported.
 */
#include "platform/rtmp/transport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QUrl>

namespace rtmp {

// A failure shows only in *error, which is not cleared on success, so pass an empty string. The
// returned configuration verifies the peer either way, but lacks the extra CAs if the file gave
// none. Certificates from the file are added to those in base and do not replace them.
QSslConfiguration sslConfigurationFor(const QSslConfiguration& base, const QString& caFile, QString* error)
{
    QSslConfiguration c = base.isNull() ? QSslConfiguration::defaultConfiguration() : base;
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        QFile f(caFile);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read the CA file %1").arg(caFile);
            return c;
        }
        const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (certs.isEmpty() && error)
            *error = QStringLiteral("no certificate in the CA file %1").arg(caFile);
        c.addCaCertificates(certs);
    }
    return c;
}

// m_host stays empty here, which is how the encrypted() handler recognises an accepted socket. The
// connection already exists, so opened() does not follow.
SocketTransport::SocketTransport(QTcpSocket* socket, bool tls, QObject* parent)
    : Transport(parent)
    , m_socket(socket)
    , m_tls(tls)
{
    m_socket->setParent(this);
    // Kept because close() gives up the socket and peerAddress() must still answer afterwards.
    m_peer = socket->peerAddress();
    wire();
}

SocketTransport::SocketTransport(const QString& host, quint16 port, bool tls, const QSslConfiguration& ssl, QObject* parent)
    : Transport(parent)
    , m_host(host)
    , m_port(port)
    , m_tls(tls)
    , m_ssl(ssl)
{
    if (tls) {
        auto* s = new QSslSocket(this);
        s->setSslConfiguration(ssl);
        m_socket = s;
    } else {
        m_socket = new QTcpSocket(this);
    }
    wire();
}

SocketTransport::~SocketTransport()
{
    // The socket is a child that QObject's destructor deletes later; cut its signals now so that
    // none reaches a handler while this object is being taken apart.
    if (m_socket)
        m_socket->disconnect(this);
}

void SocketTransport::wire()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Qt sets the option only on a socket that has its descriptor, so a socket still to
    // connect gets it once connected; without it small messages wait for the peer's delayed ACK.
    connect(m_socket, &QAbstractSocket::connected, this, [this] {
        if (m_socket)
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_done)
            return;
        // TCP keeps no message boundaries, so the data may hold part of a message or several; the
        // receiver has to reassemble them.
        const QByteArray data = m_socket->readAll();
        if (!data.isEmpty())
            emit received(data);
    });
    connect(m_socket, &QIODevice::bytesWritten, this, [this] {
        if (!m_done)
            emit sent();
    });
    // Qt reports a close by the peer as an error and then emits disconnected() too. Setting m_done
    // here keeps the second handler silent.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (m_done)
            return;
        m_done = true;
        if (e == QAbstractSocket::RemoteHostClosedError)
            emit peerClosed();
        else
            emit failed(m_socket->errorString());
    });
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        if (m_done)
            return;
        m_done = true;
        emit peerClosed();
    });
    if (auto* s = qobject_cast<QSslSocket*>(m_socket)) {
        connect(s, &QSslSocket::sslErrors, this, [this, s](const QList<QSslError>& errors) {
            if (m_done)
                return;
            // A matching pin takes the place of chain and host name checks, so a self-signed
            // certificate can pass. ignoreSslErrors() must be called inside this slot for the
            // handshake to go on.
            if (!m_pin.isEmpty() && pinned()) {
                s->ignoreSslErrors();
                return;
            }
            // Set before abort(), which emits disconnected() at once; otherwise peerClosed() would
            // go out instead of the TLS error.
            m_done = true;
            QStringList texts;
            for (const QSslError& e : errors)
                texts << e.errorString();
            m_socket->abort();
            emit failed(QStringLiteral("TLS: ") + texts.join(QStringLiteral("; ")));
        });
        connect(s, &QSslSocket::encrypted, this, [this] {
            if (m_done || m_host.isEmpty())
                return;
            // A certificate the CAs accept raises no sslErrors(), so the pin has not been compared
            // yet at this point.
            if (!m_pin.isEmpty() && !pinned()) {
                m_done = true;
                m_socket->abort();
                emit failed(QStringLiteral("TLS: the peer's certificate is not the pinned one"));
                return;
            }
            emit opened();
        });
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, [this] {
            if (!m_done)
                emit opened();
        });
    }
}

// Compares raw digests: m_pin must be the 32 bytes of the SHA-256, not its 64 hex digits.
bool SocketTransport::pinned() const
{
    auto* s = qobject_cast<QSslSocket*>(m_socket);
    return s && !s->peerCertificate().isNull() && s->peerCertificate().digest(QCryptographicHash::Sha256) == m_pin;
}

void SocketTransport::open()
{
    if (auto* s = qobject_cast<QSslSocket*>(m_socket)) {
        s->connectToHostEncrypted(m_host, m_port);
    } else {
        m_socket->connectToHost(m_host, m_port);
    }
}

void SocketTransport::write(const QByteArray& data)
{
    if (!m_done && m_socket)
        m_socket->write(data);
}

void SocketTransport::close()
{
    if (!m_socket)
        return;
    m_done = true;
    m_socket->disconnect(this);
    QTcpSocket* s = std::exchange(m_socket, nullptr);
    // disconnectFromHost() sends the buffered bytes before it disconnects. With nothing pending,
    // or while still connecting, the socket is dropped at once.
    if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() > 0) {
        // The socket outlives this object until what was written has gone out (bounded).
        s->setParent(nullptr);
        connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        // With s as context the timer dies with the socket, so it acts only if the peer has not
        // taken the data within 5 seconds.
        QTimer::singleShot(5000, s, [s] {
            s->abort();
            s->deleteLater();
        });
        s->disconnectFromHost();
    } else {
        s->abort();
        s->deleteLater();
    }
}

QHostAddress SocketTransport::peerAddress() const { return m_socket ? m_socket->peerAddress() : m_peer; }
qint64 SocketTransport::pendingBytes() const { return m_socket ? m_socket->bytesToWrite() : 0; }

TunnelClientTransport::TunnelClientTransport(const QString& host, quint16 port, bool tls,
                                             const QSslConfiguration& ssl, int requestTimeoutMs, QObject* parent)
    : Transport(parent)
    , m_nam(new QNetworkAccessManager(this))
    , m_host(host)
    , m_port(port)
    , m_tls(tls)
    , m_ssl(ssl)
    , m_timeout(requestTimeoutMs)
{
    m_nam->setProxy(QNetworkProxy::NoProxy);
    // Single-shot, since onFinished() sets the next delay from each reply.
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &TunnelClientTransport::pump);
}

TunnelClientTransport::~TunnelClientTransport()
{
    m_done = true;
    if (m_inflight) {
        m_inflight->disconnect(this);
        m_inflight->abort();
    }
}

QUrl TunnelClientTransport::urlFor(const QString& path) const
{
    QUrl u;
    u.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(m_host);
    u.setPort(m_port);
    u.setPath(path);
    return u;
}

void TunnelClientTransport::post(const QString& path, const QByteArray& body)
{
    QNetworkRequest req(urlFor(path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-fcs"));
    req.setRawHeader("Cache-Control", "no-cache");
    // A redirect is not followed; its 3xx code then ends the tunnel in onFinished().
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_timeout > 0)
        req.setTransferTimeout(m_timeout);
    if (m_tls)
        req.setSslConfiguration(m_ssl);
    QNetworkReply* r = m_nam->post(req, body);
    m_inflight = r;
    // A reply is what the server had queued since the last poll: far below this.
    constexpr qint64 kMaxReply = 16 * 1024 * 1024;
    // total is -1 when the server gives no length, so the bytes received are checked as well.
    // abort() finishes the reply with an error, which onFinished() reports.
    connect(r, &QNetworkReply::downloadProgress, r, [r](qint64 received, qint64 total) {
        if (received > kMaxReply || total > kMaxReply)
            r->abort();
    });
    connect(r, &QNetworkReply::finished, this, [this, r] { onFinished(r); });
}

void TunnelClientTransport::open() { post(QStringLiteral("/open/1"), QByteArray(1, '\0')); }

// Before the session id arrives, or while a request is out, bytes only gather in m_outbox and
// onFinished() sends them on. Between polls they go out at once.
void TunnelClientTransport::write(const QByteArray& data)
{
    if (m_done || m_closing)
        return;
    m_outbox.append(data);
    if (!m_inflight && !m_id.isEmpty()) {
        m_poll.stop();
        pump();
    }
}

void TunnelClientTransport::pump()
{
    if (m_done || m_inflight || m_id.isEmpty())
        return;
    if (m_closing) {
        // Queued data goes first; the close request follows once the outbox is empty.
        if (m_outbox.isEmpty()) {
            // Tell the server, without waiting for its answer.
            m_done = true;
            QNetworkRequest req(urlFor(QStringLiteral("/close/%1/%2").arg(m_id).arg(++m_seq)));
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-fcs"));
            if (m_tls)
                req.setSslConfiguration(m_ssl);
            QNetworkReply* r = m_nam->post(req, QByteArray(1, '\0'));
            connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
            return;
        }
    }
    if (!m_outbox.isEmpty()) {
        // Bounded bodies: the server refuses requests far above one message.
        constexpr qsizetype kMaxBody = 4 * 1024 * 1024;
        QByteArray body;
        // An outbox of 10 MiB goes out as bodies of 4, 4 and 2 MiB, each sent after the previous
        // reply.
        if (m_outbox.size() <= kMaxBody) {
            body = std::exchange(m_outbox, QByteArray());
        } else {
            body = m_outbox.left(kMaxBody);
            m_outbox.remove(0, kMaxBody);
        }
        // Keeps pendingBytes() counting the body on its way, and tells onFinished() that this was
        // a send and not a poll.
        m_inflightBytes = body.size();
        post(QStringLiteral("/send/%1/%2").arg(m_id).arg(++m_seq), body);
    } else {
        post(QStringLiteral("/idle/%1/%2").arg(m_id).arg(++m_seq), QByteArray(1, '\0'));
    }
}

void TunnelClientTransport::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_inflight == reply)
        m_inflight = nullptr;
    // Cleared before the signals below, because a slot may write and start the next send, which
    // sets the count anew.
    const bool wasSend = std::exchange(m_inflightBytes, 0) > 0;
    if (m_done)
        return;
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || code != 200) {
        m_done = true;
        if (!m_id.isEmpty() && code == 404)
            emit peerClosed(); // the server has ended the session
        else
            emit failed(QStringLiteral("HTTP tunnel: %1").arg(reply->errorString()));
        return;
    }
    QByteArray body = reply->readAll();
    // Without an id this is the reply to the open request. The id becomes part of later URL paths,
    // so a slash or percent sign is refused; "ab12" with a line break is trimmed to "ab12".
    if (m_id.isEmpty()) {
        const QByteArray id = body.trimmed();
        bool valid = !id.isEmpty() && id.size() <= 64;
        for (char c : id)
            valid = valid && (QChar::fromLatin1(c).isLetterOrNumber() || c == '-' || c == '_');
        if (!valid) {
            m_done = true;
            emit failed(QStringLiteral("HTTP tunnel: the server gave no session id"));
            return;
        }
        m_id = QString::fromLatin1(id);
        emit opened();
        if (m_done)
            return;
        // If a slot of opened() has already written, a request is in flight and this call returns
        // without effect.
        pump();
        return;
    }
    if (body.isEmpty()) {
        m_done = true;
        emit failed(QStringLiteral("HTTP tunnel: reply without polling interval"));
        return;
    }
    // The first byte is the polling interval, read unsigned so that values from 128 up do not turn
    // negative; the rest is stream data.
    const int interval = quint8(body[0]);
    body.remove(0, 1);
    const bool hadData = !body.isEmpty();
    if (hadData) {
        emit received(body);
        if (m_done)
            return;
    }
    if (wasSend) {
        emit sent();
        if (m_done)
            return;
    }
    if (!m_outbox.isEmpty() || m_closing) {
        pump();
    } else {
        // The server's hint grows while it has nothing to say; poll sooner once data flows.
        m_poll.start(hadData ? 0 : qBound(10, interval * 8, 300));
    }
}

void TunnelClientTransport::close()
{
    if (m_done)
        return;
    m_closing = true;
    m_poll.stop();
    // Without an id there is no session to send to or close, so the open request is aborted and
    // gathered bytes are not sent.
    if (m_id.isEmpty()) {
        m_done = true;
        if (m_inflight) {
            m_inflight->disconnect(this);
            m_inflight->abort();
        }
        return;
    }
    // With a request in flight, onFinished() calls pump() when it ends, because m_closing is set.
    if (!m_inflight)
        pump();
}

} // namespace rtmp
