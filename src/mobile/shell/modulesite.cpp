/*
 * Turns the two requests of the module site into one HTTP path. requestAddress builds a JSON-RPC
 * POST and download a bare GET, and both end in get, which checks the address, sets the time-out,
 * redirect rule and certificates, and passes the finished reply to FormPost::answerFinished. A
 * refused address is answered through a zero timer, so the caller's callback does not run inside
 * its own call.
 */
#include "mobile/shell/modulesite.h"

#include "platform/device/formpost.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

NetworkModuleSite::NetworkModuleSite(QUrl site, QString caFile, qint64 maxModuleBytes, QObject* parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_site(std::move(site))
    , m_caFile(std::move(caFile))
    , m_maxModuleBytes(maxModuleBytes)
{}

bool NetworkModuleSite::isSecureOrLoopback(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress a(url.host());
    return url.host() == QLatin1String("localhost") || (!a.isNull() && a.isLoopback());
}

void NetworkModuleSite::requestAddress(const QJsonObject& params, AddressDone done)
{
    QUrl api = m_site;
    // resolved() replaces whatever follows the last slash. With the slash, /site/ gives /site/api;
    // a bare /site would lose its own segment and give /api.
    if (!api.path().endsWith(QLatin1Char('/')))
        api.setPath(api.path() + QLatin1Char('/'));
    api = api.resolved(QUrl(QStringLiteral("api")));
    const QByteArray body = QJsonDocument(
                                QJsonObject{{"jsonrpc", "2.0"}, {"method", "getAppParamsLocate"}, {"id", "1"}, {"params", params}})
                                .toJson(QJsonDocument::Compact);
    get(api, &body, kMaxAnswerBytes, {}, std::move(done));
}

void NetworkModuleSite::download(const QUrl& url, Progress progress, DownloadDone done)
{
    // Stricter than get, which would also accept plain http to a loopback host.
    if (url.scheme() != QLatin1String("https")) {
        QTimer::singleShot(0, this, [done] { done(false, {}, QStringLiteral("the module's address is not https")); });
        return;
    }
    get(url, nullptr, m_maxModuleBytes, std::move(progress), std::move(done));
}

void NetworkModuleSite::get(const QUrl& url, const QByteArray* postBody, qint64 cap, Progress progress, DownloadDone done)
{
    if (!isSecureOrLoopback(url)) {
        QTimer::singleShot(0, this, [done, url] {
            done(false, {}, QStringLiteral("refused a plain address off this machine: %1").arg(url.host()));
        });
        return;
    }
    QNetworkRequest req(url);
    req.setTransferTimeout(kTimeoutMs);
    // Redirects are followed, except from https down to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (url.scheme() == QLatin1String("https") && !m_caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Added to the default certificates, not put in their place.
        ssl.addCaCertificates(QSslCertificate::fromPath(m_caFile));
        req.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = nullptr;
    if (postBody) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_net->post(req, *postBody);
    } else {
        reply = m_net->get(req);
    }
    // The handlers belong to this request only and go with it.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap, progress, tooLarge](qint64 got, qint64 total) {
        // total is -1 while the length is unknown, so the bytes received are checked as well; a
        // declared length over the cap ends the transfer early. The flag is set before abort
        // because abort itself raises finished, whose handler reads the flag to tell an oversized
        // answer from a network failure.
        if (got > cap || total > cap) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        if (progress)
            progress(got, total);
    });
    connect(reply, &QNetworkReply::finished, this, [reply, cap, done, tooLarge] {
        reply->deleteLater();
        FormPost::answerFinished(reply, *tooLarge, cap, done);
    });
}
