/*
 * Fetches the text files of a chain of languages and merges them into Str. load() queues a chain,
 * startNext() takes the next one, and fetchNext() and finished() alternate until its ids are used
 * up. Str then gets the chain, and the ids that failed are reported. One request runs at a time,
 * with m_busy guarding the queue.
 */
#include "app/preloader/jsonsimpleresourceloader.h"

#include "core/appsettings.h"
#include "platform/net/replylimits.h"
#include "utils/str.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

namespace {
QSet<QString>& coreBundles()
{
    static QSet<QString> s;
    return s;
}
QSet<QString>& applicationBundles()
{
    static QSet<QString> s;
    return s;
}
} // namespace

JSONSimpleResourceLoader::JSONSimpleResourceLoader(const QString& fileSetId, QObject* parent)
    : QObject(parent)
    , m_fileSet(fileSetId)
    , m_base(AppSettings::get().localeBase)
    , m_net(new QNetworkAccessManager(this))
{}

JSONSimpleResourceLoader::~JSONSimpleResourceLoader() = default;

bool JSONSimpleResourceLoader::hasCoreBundle(const QString& lang) { return coreBundles().contains(lang); }
bool JSONSimpleResourceLoader::hasApplicationBundle(const QString& lang)
{
    return applicationBundles().contains(lang);
}

void JSONSimpleResourceLoader::resetBundles()
{
    coreBundles().clear();
    applicationBundles().clear();
}

QUrl JSONSimpleResourceLoader::fileUrl(const QString& lang) const
{
    // The id names a file on the server: only language ids pass.
    static const QRegularExpression langRe(QStringLiteral("^[a-z]{2}(-[a-z]{2,4})?\\z"));
    static const QRegularExpression setRe(QStringLiteral("^[0-9A-Za-z_]{1,32}\\z"));
    if (!langRe.match(lang).hasMatch() || !setRe.match(m_fileSet).hasMatch())
        return {};
    // Without the final slash, resolved() would replace the last folder of the base instead of
    // adding to it. File set "10104" and "de" give 10104/de.json below the base; an id such as
    // "de_DE" was already refused above.
    QUrl base(m_base.endsWith(QLatin1Char('/')) ? m_base : m_base + QLatin1Char('/'));
    if (!base.isValid())
        return {};
    QUrl url = base.resolved(QUrl(m_fileSet + QLatin1Char('/') + lang + QStringLiteral(".json")));
    url.setQuery(QStringLiteral("v=23"));
    return url;
}

void JSONSimpleResourceLoader::load(const QStringList& locales)
{
    emit resourceLoadStarted();
    // An empty request is answered at once, without entering the queue or changing the current
    // chain.
    if (locales.isEmpty()) {
        emit resourceLoadCompleted({});
        return;
    }
    m_jobs.append(locales);
    if (!m_busy)
        startNext();
}

void JSONSimpleResourceLoader::startNext()
{
    if (m_jobs.isEmpty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    m_chain = m_jobs.takeFirst();
    // m_pending is used up while fetching; m_chain stays whole for Str::setLocaleChain().
    m_pending = m_chain;
    m_failed.clear();
    fetchNext();
}

void JSONSimpleResourceLoader::fetchNext()
{
    if (m_pending.isEmpty()) {
        m_currentLang.clear();
        Str::setLocaleChain(m_chain);
        m_lastFailed = m_failed;
        // A copy, because a listener that calls load() can reach startNext(), which clears
        // m_failed while the signal is still being delivered.
        const QStringList failedIds = m_failed;
        // The next waiting load starts after this one has told its listeners.
        m_busy = false;
        emit resourceLoadCompleted(failedIds);
        // A listener may have called load() and so started the next job already; starting another
        // here would overwrite the chain in progress.
        if (!m_busy)
            startNext();
        return;
    }
    m_currentLang = m_pending.takeLast();
    const QString lang = m_currentLang;
    const QUrl url = fileUrl(lang);
    // A refused id counts as failed without a request, and the rest of the chain goes on.
    if (!url.isValid()) {
        failed(lang);
        fetchNext();
        return;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_net->get(req);
    m_reply = reply;
    ReplyLimits::apply(reply, FETCH_TIMEOUT, MAX_FILE_SIZE);
    connect(reply, &QNetworkReply::finished, this, [this, reply, lang] { finished(reply, lang); });
}

void JSONSimpleResourceLoader::finished(QNetworkReply* reply, const QString& lang)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the reply carries no HTTP status, as with a local file; such a reply is
    // accepted when it has no error.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
        failed(lang);
    } else {
        // One byte more than the limit is read, so a body that is too long shows by its size,
        // while one of exactly MAX_FILE_SIZE still passes.
        const QByteArray body = reply->read(MAX_FILE_SIZE + 1);
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
        // A body that is not a JSON object adds nothing; loading goes on.
        if (body.size() <= MAX_FILE_SIZE && err.error == QJsonParseError::NoError && doc.isObject()) {
            Str::mergeBundle(lang, doc.object().toVariantMap());
            coreBundles().insert(lang);
        }
    }
    fetchNext();
}

void JSONSimpleResourceLoader::failed(const QString& lang)
{
    m_failed.append(lang);
    // Unlike m_failed, which each job clears, this entry stays until resetBundles(), even when a
    // later load of the language succeeds.
    applicationBundles().insert(lang);
}
