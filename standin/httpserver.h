#pragma once

// One HTTP/1.1 listener with a table of routes. Each service adds its own routes; a route
// matches an exact path, or every path under a prefix that ends in "/".
//
//   HttpServer http;
//   http.route("/geo/geoinfo", [](const HttpRequest& r) { return HttpReply::json(QJsonObject{}); });
//   http.route("/control/", handler, [](const HttpRequest& head) -> std::optional<HttpReply> {
//       if (head.header("X-Control-Token") != token) return HttpReply::error(403, "bad token");
//       return std::nullopt;                 // the body is read, then the handler runs
//   });
//   quint16 port = http.listenLoopback();
//
// It reads requests itself, so that hostile input is refused before it costs much: a head
// (request line and header lines) above maxHeadBytes or with more than maxHeaderLines lines
// gets 431, a Content-Length above maxBodyBytes gets 413 before a byte of the body is read,
// a route's guard answers from the head alone, and a request not complete within
// requestTimeoutMs of its start gets 408. Bodies need a Content-Length (411 for a chunked
// one). Connections are kept alive between requests for idleTimeoutMs. At maxConnections
// open ones a newcomer takes the place of the longest-idle kept-alive connection (closed), or
// else of the request that has been under way the longest (answered 503); only when every
// place is an answer on its way (or as many again linger) does the newcomer get 503 (over
// TLS it is closed). After an answer that ends the
// connection, what the client still sends is read and dropped for a moment, so that the
// answer reaches it before the connection closes.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace standin {

class HttpConnection;

struct HttpRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path; // decoded, starts with "/"
    QString rest; // the part of the path after a prefix route
    QUrlQuery query;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QHostAddress peer;

    QByteArray header(const QByteArray& name) const; // case-insensitive
    // Query variables for GET, the form-encoded body for POST (query variables too).
    QString var(const QString& name) const;
    bool hasVar(const QString& name) const;
    const QUrlQuery& form() const; // parsed once, at the first use
    // The caller's session: the "sid" variable of a POST, or the X-Session-Id header that
    // GET requests carry so the id stays out of URLs.
    QString sessionId() const;
    bool hasSessionId() const;

private:
    friend class HttpConnection; // a guard's look at the head must not stay in the cache
    mutable std::optional<QUrlQuery> m_form;
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;

    static HttpReply json(const QJsonValue& v, int status = 200);
    static HttpReply text(const QByteArray& body, const QByteArray& type = "text/plain; charset=utf-8", int status = 200);
    static HttpReply error(int status, const QString& message);
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;
// Sees a request before its body is read (`body` empty); a reply refuses it.
using HttpGuard = std::function<std::optional<HttpReply>(const HttpRequest& head)>;

struct HttpLimits
{
    qsizetype maxHeadBytes = 32 * 1024; // request line and header lines, their line ends included
    int maxHeaderLines = 100;
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    int requestTimeoutMs = 10000; // from the connection, or the request's first byte, to its last
    int idleTimeoutMs = 30000; // a kept-alive connection without a request
    int maxConnections = 64;
    int lingerMs = 2000; // reading and dropping after an answer that ends the connection
};

class HttpServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // path "/api/" (ending in "/") matches every path below it; anything else is exact.
    void route(const QString& path, HttpHandler handler, HttpGuard guard = {});
    // Listens on 127.0.0.1 only; 0 lets the system choose. Returns the port, 0 on failure.
    quint16 listenLoopback(quint16 port = 0);
    void setTls(const QSslConfiguration& config);
    void setLimits(const HttpLimits& limits) { m_limits = limits; }
    const HttpLimits& limits() const { return m_limits; }
    int connectionCount() const { return m_open; }

    // Refusals in progress at most; past them a connection over the cap is just closed.
    static constexpr int kMaxRefusing = 16;

protected:
    void incomingConnection(qintptr fd) override;

private:
    friend class HttpConnection;
    struct Route
    {
        QString path;
        bool prefix;
        HttpHandler handler;
        HttpGuard guard;
    };
    // The longest matching route, so "/api/" and "/api/x" can both exist; -1 for none.
    int match(const QString& path) const;
    // At the cap: gives the slowest connection's place to a newcomer; false when none may go.
    bool makeRoom();

    QList<Route> m_routes;
    HttpLimits m_limits;
    std::optional<QSslConfiguration> m_tls;
    int m_open = 0;
    int m_refusing = 0;
    QList<HttpConnection*> m_connections; // open and not refusing, in the order they came
};

} // namespace standin
