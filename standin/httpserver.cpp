#include "standin/httpserver.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTcpServer>

namespace standin {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QUrlQuery HttpRequest::form() const
{
    QUrlQuery q = query;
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
    const QUrlQuery q = form();
    const QStringList all = q.allQueryItemValues(name, QUrl::FullyDecoded);
    return all.isEmpty() ? QString() : all.last();
}

bool HttpRequest::hasVar(const QString& name) const
{
    return form().hasQueryItem(name);
}

QString HttpRequest::sessionId() const
{
    if (hasVar(QStringLiteral("sid")))
        return var(QStringLiteral("sid"));
    return QString::fromUtf8(header("X-Session-Id"));
}

bool HttpRequest::hasSessionId() const
{
    return hasVar(QStringLiteral("sid")) || !header("X-Session-Id").isEmpty();
}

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

HttpServer::HttpServer(QObject* parent)
    : QAbstractHttpServer(parent)
{
}

void HttpServer::route(const QString& path, HttpHandler handler)
{
    m_routes.append({path, path.endsWith('/'), std::move(handler)});
}

quint16 HttpServer::listenLoopback(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void HttpServer::setTls(const QSslConfiguration& config)
{
    sslSetup(config);
}

bool HttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    HttpRequest r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
    case QHttpServerRequest::Method::Options: r.method = "OPTIONS"; break;
    default: r.method = "OTHER"; break;
    }
    r.path = request.url().path(QUrl::FullyDecoded);
    if (r.path.isEmpty())
        r.path = "/";
    r.query = request.query();
    r.body = request.body();
    r.headers = request.headers();
    r.peer = request.remoteAddress();

    // The longest matching route wins, so "/api/" and "/api/x" can both exist.
    const Route* best = nullptr;
    for (const auto& route : m_routes) {
        const bool match = route.prefix ? r.path.startsWith(route.path) : r.path == route.path;
        if (match && (!best || route.path.size() > best->path.size()))
            best = &route;
    }
    HttpReply reply;
    if (!best) {
        reply = HttpReply::error(404, "not found");
    } else {
        r.rest = best->prefix ? r.path.mid(best->path.size()) : QString();
        reply = best->handler(r);
    }
    auto responder = makeResponder(request, socket);
    responder.write(reply.body, {{"Content-Type", reply.contentType}, {"Cache-Control", "no-store"}},
                    QHttpServerResponder::StatusCode(reply.status));
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    auto responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace standin
