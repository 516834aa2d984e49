/*
 * Carries a byte stream over HTTP: POST bodies reach a session as received(), and what the session
 * has queued goes back in the reply to a later poll. onReadable() cuts requests out of a
 * per-connection buffer and passes them to handle(), which finds the session by the id in the path
 * and answers with take(). A session is not tied to one TCP connection, so sessions and sockets
 * have separate idle timers. The server holds sessions only through QPointer, because the receiver
 * of newTransport may delete one at any time.
 */
#include "platform/rtmp/tunnel.h"

#include <QRandomGenerator>
#include <QSslSocket>

namespace rtmp {

void SocketServer::incomingConnection(qintptr handle)
{
    if (!m_ssl) {
        QTcpServer::incomingConnection(handle);
        return;
    }
    auto* s = new QSslSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        delete s;
        return;
    }
    s->setSslConfiguration(*m_ssl);
    // Connected before the handshake starts, so no TLS error can be reported unheard; any of them
    // drops the connection at once.
    connect(s, &QSslSocket::sslErrors, s, [s](const QList<QSslError>&) { s->abort(); });
    s->startServerEncryption();
    // The socket is queued while its handshake is still running. That works because readyRead only
    // brings decrypted bytes.
    addPendingConnection(s);
}

TunnelServer::TunnelServer(std::optional<QSslConfiguration> ssl, int sessionIdleMs, qint64 maxBody, QObject* parent)
    : QObject(parent)
    , m_server(new SocketServer(std::move(ssl), this))
    , m_idleMs(sessionIdleMs)
    , m_maxBody(maxBody)
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the queue is drained.
        while (QTcpSocket* s = m_server->nextPendingConnection())
            onConnection(s);
    });
}

bool TunnelServer::listen(const QHostAddress& address, quint16 port) { return m_server->listen(address, port); }

void TunnelServer::close()
{
    m_server->close();
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        it.key()->abort();
    // A copy is walked because end() removes the session from m_sessions. end() emits nothing, so
    // the owners of the sessions get no signal from here.
    const auto sessions = m_sessions;
    for (const auto& s : sessions)
        if (s)
            s->end();
    m_sessions.clear();
}

void TunnelServer::onConnection(QTcpSocket* socket)
{
    socket->setParent(this);
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    // The buffer goes first, so a late readyRead finds no entry and does nothing. deleteLater() is
    // needed because the socket is still emitting this signal.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    // A keep-alive connection that idles past the session time-out goes.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    // The name is how onReadable() finds this timer again to restart it; the timer is a child of
    // the socket and dies with it.
    idle->setObjectName(QStringLiteral("idle"));
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start(m_idleMs);
}

// Appends what arrived, then answers every complete request in the buffer, so several requests
// sent back to back are served in order. An incomplete one stays buffered and its head is parsed
// again when more bytes come.
void TunnelServer::onReadable(QTcpSocket* socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    if (auto* idle = socket->findChild<QTimer*>(QStringLiteral("idle")))
        idle->start(m_idleMs);
    it->append(socket->readAll());
    for (;;) {
        QByteArray& buf = m_buffers[socket];
        // The blank line that ends the head. With its four bytes counted, a head ending at index
        // 16380 just fits the limit of 16384, and one ending at 16381 gets 431.
        const qsizetype end = buf.indexOf("\r\n\r\n");
        // The limit holds for a head that arrived whole as much as for one still coming.
        if (end < 0 ? buf.size() > kMaxHead : end + 4 > kMaxHead) {
            socket->write("HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            m_buffers.remove(socket);
            return;
        }
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        // Stays 0 without a Content-Length, which means an empty body; -1 marks a request to be
        // refused below.
        qint64 length = 0;
        bool close = false;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-length") {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    length = -1;
            } else if (key == "connection" && value.toLower() == "close") {
                close = true;
            } else if (key == "transfer-encoding") {
                length = -1; // not spoken by tunnel clients
            }
        }
        // Tested before waiting for the body, so one announced as larger than m_maxBody is refused
        // without being collected.
        if (request.size() < 3 || length < 0 || length > m_maxBody) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            m_buffers.remove(socket);
            return;
        }
        // With the head ending at index 100 and a length of 5, the request is complete at 109
        // bytes.
        if (buf.size() < end + 4 + length)
            return;
        const QByteArray body = buf.mid(end + 4, length);
        // Taken out before handle() runs, so the next request is at the front and buf is not used
        // after foreign slots have run.
        buf.remove(0, end + 4 + length);
        int status = 200;
        // handle() emits signals whose slots may delete the socket; the guard shows whether it can
        // still be written to.
        QPointer<QTcpSocket> guard(socket);
        m_currentPeer = socket->peerAddress();
        const QByteArray reply = handle(request[0], request[1], body, &status);
        if (!guard)
            return;
        const char* reason = status == 200   ? "OK"
                             : status == 404 ? "Not Found"
                             : status == 405 ? "Method Not Allowed"
                                             : "Bad Request";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        head += "Content-Type: application/x-fcs\r\nCache-Control: no-cache\r\n";
        head += "Content-Length: " + QByteArray::number(reply.size()) + "\r\n";
        head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        socket->write(head + reply);
        if (close) {
            socket->disconnectFromHost();
            m_buffers.remove(socket);
            return;
        }
    }
}

QByteArray TunnelServer::handle(const QByteArray& method, const QByteArray& path, const QByteArray& body, int* status)
{
    if (method != "POST") {
        *status = 405;
        return {};
    }
    const QList<QByteArray> parts = path.split('/'); // "", verb, id or "1", seq
    const QByteArray verb = parts.value(1);
    if (verb == "open") {
        if (m_sessions.size() >= 1000) {
            *status = 400;
            return {};
        }
        QString id;
        // Two 64-bit values make an id of 32 hex digits. Padding keeps the length fixed: 0xff
        // becomes 00000000000000ff.
        do {
            const quint64 a = QRandomGenerator::system()->generate64();
            const quint64 b = QRandomGenerator::system()->generate64();
            id = QString::number(a, 16).rightJustified(16, QLatin1Char('0'))
                 + QString::number(b, 16).rightJustified(16, QLatin1Char('0'));
        } while (m_sessions.contains(id));
        auto* s = new TunnelSession(this, id, isTls(), m_currentPeer, m_idleMs);
        // Entered before the signal, so the session can already be found when the receiver runs.
        // The reply uses the local id, since the receiver may have deleted s.
        m_sessions.insert(id, s);
        emit newTransport(s);
        return id.toLatin1() + '\n';
    }
    // "/send/<id>/5" splits into four parts, the first one empty because of the leading slash.
    if (parts.size() != 4 || (verb != "send" && verb != "idle" && verb != "close")) {
        *status = 404;
        return {};
    }
    QPointer<TunnelSession> s = m_sessions.value(QString::fromLatin1(parts[2]));
    bool seqOk = false;
    const quint32 seq = parts[3].toUInt(&seqOk);
    if (!s || s->m_ended) {
        *status = 404;
        return {};
    }
    // Clients number their first request 0 or 1; after it, the numbers only grow.
    if (!seqOk || (s->m_seqSeen && seq <= s->m_lastSeq)) {
        *status = 400;
        return {};
    }
    // Gaps are accepted but repeats are not: after 1, a 5 passes, and a second 5 gets 400 without
    // its body being delivered twice.
    s->m_lastSeq = seq;
    s->m_seqSeen = true;
    s->touch();
    if (verb == "close") {
        // Set before the signal, so a slot that calls write() or close() has no effect, and the
        // idle timer does nothing if it still fires.
        s->m_ended = true;
        m_sessions.remove(s->m_id);
        emit s->peerClosed();
        return QByteArray(1, '\0');
    }
    // A closing session takes no more input, but the request still counts as a poll and fetches
    // what is left in the outbox.
    if (verb == "send" && !body.isEmpty() && !s->m_closing)
        emit s->received(body);
    // A slot of received() may have deleted the session.
    if (!s)
        return QByteArray(1, '\0');
    return s->take();
}

TunnelSession::TunnelSession(TunnelServer* hub, const QString& id, bool tls, const QHostAddress& peer, int idleMs)
    : m_hub(hub)
    , m_id(id)
    , m_tls(tls)
    , m_peer(peer)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_ended)
            return;
        // Silence after our own close() is no failure, so failed() is kept for sessions that were
        // still open. It is emitted last because its slot may delete the session.
        const bool closing = m_closing;
        end();
        if (!closing)
            emit failed(QStringLiteral("the tunnel client stopped polling"));
    });
    m_idle.start();
}

TunnelSession::~TunnelSession()
{
    if (m_hub)
        m_hub->m_sessions.remove(m_id);
}

void TunnelSession::touch() { m_idle.start(); }

void TunnelSession::end()
{
    m_ended = true;
    m_idle.stop();
    if (m_hub)
        m_hub->m_sessions.remove(m_id);
}

void TunnelSession::write(const QByteArray& data)
{
    if (!m_ended && !m_closing)
        m_outbox.append(data);
}

void TunnelSession::close()
{
    if (m_ended)
        return;
    m_closing = true;
    if (m_outbox.isEmpty())
        end();
    // else the next poll takes the rest, then the session ends (or the idle timer ends it)
}

QByteArray TunnelSession::take()
{
    QByteArray r;
    if (m_outbox.isEmpty()) {
        // The interval byte grows with each empty poll: 2, 3, 4 and so on up to 33. A reply with
        // data sets it back to 1.
        m_emptyStreak = qMin(m_emptyStreak + 1, 0x20);
        r.append(char(1 + m_emptyStreak));
    } else {
        m_emptyStreak = 0;
        r.append(char(1));
        r.append(std::exchange(m_outbox, QByteArray()));
        // After the reply is on its way, so the session refills the outbox for the next poll.
        QMetaObject::invokeMethod(
            this,
            [this] {
            if (!m_ended)
                emit sent();
            },
            Qt::QueuedConnection);
    }
    // The rest of the outbox is already in r, so the session can end here; the queued call above
    // then finds m_ended set and emits no sent().
    if (m_closing)
        end();
    return r;
}

} // namespace rtmp
