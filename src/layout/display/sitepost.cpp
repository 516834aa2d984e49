/*
 * Builds site addresses and form bodies, and sends posts whose answers are counted and thrown
 * away. post() checks the address with isSafe before it creates a request, then leaves the reply
 * to its own signal handlers, so callers should hold it only through a guarded pointer.
 */
#include "layout/display/sitepost.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "platform/rtmp/endpoint.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <memory>

QUrl SitePost::address(const QString& path)
{
    QString base = PreloaderConfig::ZELVARA_SITE_URL();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + path);
}

bool SitePost::isSafe(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && rtmp::Endpoint::isLoopbackHost(url.host());
}

QByteArray SitePost::form(const QVariantMap& fields)
{
    QUrlQuery q;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        q.addQueryItem(it.key(), it.value().toString());
    // A literal "+" would read as a blank in a form body.
    return q.query(QUrl::FullyEncoded).toUtf8().replace('+', "%2B");
}

QNetworkReply* SitePost::post(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                              const QList<QPair<QByteArray, QByteArray>>& headers)
{
    if (!isSafe(url)) {
        // The query and user info are cut so that they do not end up in the error text.
        AppContext::setLastError(QStringLiteral("SitePost: refused to send the session to ")
                                 + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
        return nullptr;
    }
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    req.setTransferTimeout(TIMEOUT_MS);
    QNetworkReply* reply = JSONAPI::network()->post(req, body);
    // The running total must outlive this function, so the handler shares ownership of it.
    auto read = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, read] {
        *read += reply->readAll().size();
        // Reading as data arrives keeps the answer from piling up in memory. Exactly 65536 bytes
        // still pass; one more aborts, which leads to the finished handler below.
        if (*read > MAX_ANSWER_BYTES)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        // An aborted reply (too long an answer, or timed out) is closed: nothing to drain.
        if (reply->isOpen())
            reply->readAll();
        reply->deleteLater();
    });
    return reply;
}
