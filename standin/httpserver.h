#pragma once

// One HTTP listener with a table of routes. Each service adds its own routes; a route
// matches an exact path, or every path under a prefix that ends in "/".

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QSslConfiguration;

namespace standin {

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
    QUrlQuery form() const;
    // The caller's session: the "sid" variable of a POST, or the X-Session-Id header that
    // GET requests carry so the id stays out of URLs.
    QString sessionId() const;
    bool hasSessionId() const;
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

class HttpServer : public QAbstractHttpServer
{
public:
    explicit HttpServer(QObject* parent = nullptr);

    // path "/api/" (ending in "/") matches every path below it; anything else is exact.
    void route(const QString& path, HttpHandler handler);
    // Listens on 127.0.0.1 only; 0 lets the system choose. Returns the port, 0 on failure.
    quint16 listenLoopback(quint16 port = 0);
    void setTls(const QSslConfiguration& config);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route
    {
        QString path;
        bool prefix;
        HttpHandler handler;
    };
    QList<Route> m_routes;
};

} // namespace standin
