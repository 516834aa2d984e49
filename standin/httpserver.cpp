#include "standin/httpserver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

namespace standin {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

const QUrlQuery& HttpRequest::form() const
{
    if (m_form)
        return *m_form;
    QUrlQuery& q = m_form.emplace(query);
    if (method == "POST" && header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        // QUrlQuery keeps '+' literally; forms encode a blank as '+'.
        QByteArray b = body;
        b.replace('+', ' ');
        const QUrlQuery fq(QString::fromUtf8(b));
        for (const auto& item : fq.queryItems(QUrl::FullyDecoded))
            q.addQueryItem(item.first, item.second);
    }
    return q;
}

QString HttpRequest::var(const QString& name) const
{
    const QUrlQuery& q = form();
    const QStringList all = q.allQueryItemValues(name, QUrl::FullyDecoded);
    return all.isEmpty() ? QString() : all.last();
}

bool HttpRequest::hasVar(const QString& name) const { return form().hasQueryItem(name); }

QString HttpRequest::sessionId() const
{
    if (hasVar(QStringLiteral("sid")))
        return var(QStringLiteral("sid"));
    return QString::fromUtf8(header("X-Session-Id"));
}

bool HttpRequest::hasSessionId() const { return hasVar(QStringLiteral("sid")) || !header("X-Session-Id").isEmpty(); }

HttpReply HttpReply::json(const QJsonValue& v, int status)
{
    HttpReply r;
    r.status = status;
    if (v.isObject())
        r.body = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    else if (v.isArray())
        r.body = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare value: wrap and strip, as QJsonDocument only writes objects and arrays.
        const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        r.body = a.mid(1, a.size() - 2);
    }
    return r;
}

HttpReply HttpReply::text(const QByteArray& body, const QByteArray& type, int status)
{
    HttpReply r;
    r.status = status;
    r.contentType = type;
    r.body = body;
    return r;
}

HttpReply HttpReply::error(int status, const QString& message)
{
    return json(QJsonObject{{"error", true}, {"message", message}}, status);
}

namespace {

constexpr qint64 kSocketBufferBytes = 256 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

bool isToken(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        if (c <= 32 || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

} // namespace

// One client connection: reads a request at a time within the limits, answers it, and
// either waits for the next or ends.
class HttpConnection : public QObject
{
public:
    // refusing: answers 503 at once and ends, without reading a request.
    HttpConnection(HttpServer* server, QTcpSocket* socket, bool refusing);
    ~HttpConnection() override;

    // What the server may take back for a newcomer: a kept-alive connection between
    // requests, or a request under way; none while an answer is on its way. Smaller ranks go
    // first, then the longer waits, so the slowest request is the one answered 503.
    struct Claim
    {
        int rank = -1; // -1: not to be taken
        qint64 since = 0;
    };
    Claim claim() const;
    // Gives the place up: a kept-alive connection closes, a slow request is answered 503.
    void giveWay();
    bool isClosing() const { return m_state == State::Closing; }

private:
    enum class State { Head, Body, Closing };
    enum class Wait { Request, Idle, Linger };

    void onReadable();
    void process();
    // Parses the head that ends at `end` (its blank line excluded). Next: the body (state
    // Body), the next request (an answer from the head alone) or the end (Closing).
    void takeHead(qsizetype end);
    void finishRequest();
    void write(const HttpReply& reply, bool close, bool withBody = true);
    void nextRequest();
    void refuse(int status, const QString& message);
    void endAfterWriting();
    void onWritten();
    void arm(Wait wait);
    void onTimeout();

    HttpServer* m_server;
    QTcpSocket* m_socket;
    bool m_refusing;
    State m_state = State::Head;
    Wait m_wait = Wait::Request;
    QElapsedTimer m_waiting; // since the current wait began
    QTimer m_timer;
    QByteArray m_in; // read and not yet taken
    HttpRequest m_request;
    int m_route = -1;
    qint64 m_bodyLeft = 0;
    bool m_keepAlive = true;
    bool m_shutDown = false;
};

HttpConnection::HttpConnection(HttpServer* server, QTcpSocket* socket, bool refusing)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_refusing(refusing)
{
    ++(refusing ? m_server->m_refusing : m_server->m_open);
    if (!refusing)
        m_server->m_connections.append(this);
    socket->setParent(this);
    // What the socket buffers on its own stays small too: a fast sender waits for the reads.
    socket->setReadBufferSize(kSocketBufferBytes);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadable);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onWritten);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            deleteLater();
    });
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        connect(tls, &QSslSocket::sslErrors, this, [tls](const QList<QSslError>&) { tls->abort(); });
    if (refusing) {
        refuse(503, "too many connections");
        return;
    }
    // The first request's time runs from the connection, so silence counts too.
    arm(Wait::Request);
}

HttpConnection::~HttpConnection()
{
    --(m_refusing ? m_server->m_refusing : m_server->m_open);
    m_server->m_connections.removeOne(this);
}

HttpConnection::Claim HttpConnection::claim() const
{
    if (m_refusing || m_state == State::Closing)
        return {};
    if (m_wait == Wait::Idle)
        return {0, m_waiting.elapsed()};
    if (m_wait == Wait::Request)
        return {1, m_waiting.elapsed()};
    return {};
}

void HttpConnection::giveWay()
{
    if (m_wait == Wait::Idle) {
        m_socket->abort();
        deleteLater();
        m_state = State::Closing;
        return;
    }
    refuse(503, "too many connections");
}

void HttpConnection::arm(Wait wait)
{
    // The time of a request runs from its first byte on, through every arm of that wait.
    if (wait != m_wait || !m_waiting.isValid())
        m_waiting.start();
    m_wait = wait;
    const HttpLimits& l = m_server->m_limits;
    m_timer.start(wait == Wait::Request ? l.requestTimeoutMs : wait == Wait::Idle ? l.idleTimeoutMs : l.lingerMs);
}

void HttpConnection::onTimeout()
{
    switch (m_wait) {
    case Wait::Request:
        refuse(408, "the request did not arrive in time");
        break;
    case Wait::Idle:
    case Wait::Linger:
        m_socket->abort();
        deleteLater();
        break;
    }
}

void HttpConnection::onReadable()
{
    if (m_state == State::Closing) {
        m_socket->readAll(); // dropped: the answer is on its way
        return;
    }
    process();
}

void HttpConnection::process()
{
    const HttpLimits& l = m_server->m_limits;
    for (;;) {
        if (m_state == State::Head) {
            // Never more than a head's worth is held before it is parsed.
            if (m_in.size() < l.maxHeadBytes)
                m_in += m_socket->read(l.maxHeadBytes - m_in.size());
            while (m_in.startsWith("\r\n"))
                m_in.remove(0, 2); // blank lines between requests
            if (m_in.isEmpty())
                return;
            if (m_wait == Wait::Idle)
                arm(Wait::Request);
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_in.size() >= l.maxHeadBytes)
                    refuse(431, "the request head is too large");
                return;
            }
            if (end + 4 > l.maxHeadBytes) {
                refuse(431, "the request head is too large");
                return;
            }
            takeHead(end);
            if (m_state != State::Body)
                continue;
        }
        if (m_state == State::Body) {
            if (m_in.isEmpty())
                m_in = m_socket->read(m_bodyLeft);
            const QByteArray part = m_in.left(m_bodyLeft);
            m_in.remove(0, part.size());
            m_request.body += part;
            m_bodyLeft -= part.size();
            if (m_bodyLeft > 0) {
                // Bytes that came with the head's read raise no new readyRead: read on while
                // the socket holds any.
                if (m_socket->bytesAvailable() > 0)
                    continue;
                return;
            }
            finishRequest();
        }
        if (m_state == State::Closing)
            return;
    }
}

void HttpConnection::takeHead(qsizetype end)
{
    const HttpLimits& l = m_server->m_limits;
    const QList<QByteArray> lines = m_in.left(end).split('\n');
    m_in.remove(0, end + 4);
    m_request = HttpRequest{};
    m_request.peer = m_socket->peerAddress();
    m_route = -1;
    m_bodyLeft = 0;

    const QByteArray first = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0);
    const QList<QByteArray> parts = first.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1.")) {
        refuse(400, "bad request line");
        return;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        refuse(505, "HTTP/1.1 only");
        return;
    }
    if (lines.size() - 1 > l.maxHeaderLines) {
        refuse(431, "too many header lines");
        return;
    }
    m_request.method = parts[0];
    bool close = parts[2] == "HTTP/1.0";
    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon))) {
            refuse(400, "bad header line");
            return;
        }
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        m_request.headers.append({name, value});
        const QByteArray key = name.toLower();
        if (key == "content-length") {
            bool ok = value.size() <= 18;
            const qint64 n = ok ? value.toLongLong(&ok) : -1;
            if (!ok || n < 0 || (length >= 0 && n != length)) {
                refuse(400, "bad Content-Length");
                return;
            }
            length = n;
        } else if (key == "transfer-encoding") {
            chunked = true;
        } else if (key == "connection") {
            const QByteArray v = value.toLower();
            if (v.contains("close"))
                close = true;
            else if (v.contains("keep-alive"))
                close = false;
        }
    }
    m_keepAlive = !close;
    if (chunked) {
        refuse(411, "a body needs a Content-Length");
        return;
    }

    const QUrl url = QUrl::fromEncoded(parts[1]);
    m_request.path = url.path(QUrl::FullyDecoded);
    if (m_request.path.isEmpty())
        m_request.path = "/";
    m_request.query = QUrlQuery(url);

    m_route = m_server->match(m_request.path);
    if (m_route >= 0) {
        const HttpServer::Route& r = m_server->m_routes.at(m_route);
        m_request.rest = r.prefix ? m_request.path.mid(r.path.size()) : QString();
        if (r.guard) {
            if (const auto refusal = r.guard(m_request)) {
                // An unread body ends the connection; without one it stays.
                const bool end = length > 0 || !m_keepAlive;
                write(*refusal, end, m_request.method != "HEAD");
                if (!end)
                    nextRequest();
                return;
            }
        }
    }
    if (length > l.maxBodyBytes) {
        refuse(413, "the request body is too large");
        return;
    }
    m_bodyLeft = qMax<qint64>(0, length);
    if (m_bodyLeft > 0 && m_request.header("Expect").toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_state = State::Body;
}

void HttpConnection::finishRequest()
{
    HttpReply reply;
    if (m_route < 0)
        reply = HttpReply::error(404, "not found");
    else {
        m_request.m_form.reset();
        reply = m_server->m_routes.at(m_route).handler(m_request);
    }
    write(reply, !m_keepAlive, m_request.method != "HEAD");
    if (m_keepAlive)
        nextRequest();
}

void HttpConnection::nextRequest()
{
    m_request = HttpRequest{};
    m_state = State::Head;
    arm(m_in.isEmpty() ? Wait::Idle : Wait::Request);
}

void HttpConnection::write(const HttpReply& reply, bool close, bool withBody)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    if (reply.status == 503)
        head += "Retry-After: 1\r\n";
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    m_socket->write(head);
    if (withBody)
        m_socket->write(reply.body);
    if (close)
        endAfterWriting();
}

void HttpConnection::refuse(int status, const QString& message) { write(HttpReply::error(status, message), true); }

void HttpConnection::endAfterWriting()
{
    m_state = State::Closing;
    m_in.clear();
    m_request = HttpRequest{};
    arm(Wait::Linger);
    if (m_socket->bytesToWrite() == 0)
        onWritten();
}

void HttpConnection::onWritten()
{
    if (m_state != State::Closing || m_shutDown || m_socket->bytesToWrite() > 0)
        return;
    m_shutDown = true;
    if (qobject_cast<QSslSocket*>(m_socket)) {
        m_socket->disconnectFromHost();
        return;
    }
    // Only the sending side ends: the client reads the answer to its end, and what it still
    // sends is dropped until it closes or the linger ends.
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_socket->readAll();
}

HttpServer::HttpServer(QObject* parent)
    : QTcpServer(parent)
{}

HttpServer::~HttpServer() = default;

void HttpServer::route(const QString& path, HttpHandler handler, HttpGuard guard)
{
    m_routes.append({path, path.endsWith('/'), std::move(handler), std::move(guard)});
}

int HttpServer::match(const QString& path) const
{
    int best = -1;
    for (int i = 0; i < m_routes.size(); ++i) {
        const Route& r = m_routes.at(i);
        const bool hit = r.prefix ? path.startsWith(r.path) : path == r.path;
        if (hit && (best < 0 || r.path.size() > m_routes.at(best).path.size()))
            best = i;
    }
    return best;
}

quint16 HttpServer::listenLoopback(quint16 port) { return listen(QHostAddress::LocalHost, port) ? serverPort() : 0; }

void HttpServer::setTls(const QSslConfiguration& config) { m_tls = config; }

bool HttpServer::makeRoom()
{
    int active = 0;
    HttpConnection* victim = nullptr;
    HttpConnection::Claim best;
    for (HttpConnection* c : std::as_const(m_connections)) {
        if (c->isClosing())
            continue;
        ++active;
        const HttpConnection::Claim cl = c->claim();
        if (cl.rank < 0)
            continue;
        if (!victim || cl.rank < best.rank || (cl.rank == best.rank && cl.since > best.since)) {
            victim = c;
            best = cl;
        }
    }
    if (active < m_limits.maxConnections)
        return true;
    // Answers on their way hold descriptors too: at most as many again.
    if (!victim || m_open >= 2 * m_limits.maxConnections)
        return false;
    victim->giveWay();
    return true;
}

void HttpServer::incomingConnection(qintptr fd)
{
    // At the cap the slowest place is taken back first, so connections that only hold one
    // never keep a well-behaved client out.
    const bool full = m_open >= m_limits.maxConnections && !makeRoom();
    // Over TLS a refusal would cost a handshake; past a few refusals in progress, it costs
    // nothing at all.
    if (full && (m_tls || m_refusing >= kMaxRefusing)) {
        ::close(int(fd));
        return;
    }
    QTcpSocket* socket = m_tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(fd)) {
        ::close(int(fd));
        delete socket;
        return;
    }
    new HttpConnection(this, socket, full);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        tls->setSslConfiguration(*m_tls);
        tls->startServerEncryption();
    }
}

} // namespace standin
