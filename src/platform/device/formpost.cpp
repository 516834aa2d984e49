/*
 * post() checks the address, encodes the fields and sends them; the reply's signals then lead to
 * answerFinished(), which calls done with a body or an error. A refused address is answered from a
 * zero timer, so done does not run inside post() there either. The size cap works through a flag
 * shared by the progress and finish handlers.
 */
#include "platform/device/formpost.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace FormPost {

bool isSecureOrLoopback(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress a(url.host());
    // No name is looked up: apart from "localhost", only a literal loopback address passes.
    return url.host() == QLatin1String("localhost") || (!a.isNull() && a.isLoopback());
}

QUrl below(const QUrl& base, const QString& path)
{
    QUrl b = base;
    // Without the closing slash resolved() would replace the last segment: "/site" and "add" would
    // give "/add" instead of "/site/add". The path itself must not begin with a slash, or it
    // starts again at the host's root.
    if (!b.path().endsWith(QLatin1Char('/')))
        b.setPath(b.path() + QLatin1Char('/'));
    return b.resolved(QUrl(path));
}

void post(QNetworkAccessManager* net, const QUrl& url, const Fields& fields, const QString& caFile, QObject* context, Done done)
{
    if (!isSecureOrLoopback(url)) {
        QTimer::singleShot(0, context, [done, host = url.host()] {
            done(false, {}, QStringLiteral("refused a plain address off this machine: %1").arg(host));
        });
        return;
    }
    QNetworkRequest req(url);
    req.setTransferTimeout(kTimeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (url.scheme() == QLatin1String("https") && !caFile.isEmpty()) {
        // Works on a copy of the default configuration, so the extra certificates apply to this
        // request only.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(caFile));
        req.setSslConfiguration(ssl);
    }
    // Every byte outside the unreserved set is escaped, "+" and "&" of a value too.
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkReply* reply = net->post(req, body);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 got, qint64 total) {
        // The total is -1 while the length is unknown, so the bytes received are checked as well;
        // a declared length over the cap stops the transfer early.
        if (got > kMaxAnswerBytes || total > kMaxAnswerBytes) {
            *tooLarge = true;
            // The flag is already set here because abort() leads to finished(), whose handler
            // reads it.
            reply->abort();
        }
    });
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done, tooLarge, guard] {
        reply->deleteLater();
        if (!guard)
            return;
        answerFinished(reply, *tooLarge, kMaxAnswerBytes, done);
    });
}

void answerFinished(QNetworkReply* reply, bool tooLarge, qint64 cap, const Done& done)
{
    // Tested first, since an aborted reply also carries an error, which would hide the real
    // reason.
    if (tooLarge) {
        done(false, {}, QStringLiteral("the answer is larger than %1 bytes").arg(cap));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The address without its query: nothing of a request's arguments goes to the log.
        done(false, {}, QStringLiteral("%1: %2").arg(reply->url().toString(QUrl::RemoveQuery), reply->errorString()));
        return;
    }
    done(true, reply->readAll(), {});
}

} // namespace FormPost
