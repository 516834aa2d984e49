/*
 * Delivers the bytes of a system's core module, from a cache folder when possible and from the
 * content host otherwise. fetch first settles whether the key has a playable system and a pin,
 * then tries the cached file, then downloads; bytes from either source must hash to the pin before
 * they reach the callback. Downloaded bytes are stored only after that check. The cache folder and
 * the network manager are shared by all calls and can be replaced through their setters.
 */
#include "pixelmoor/core/coreloader.h"

#include "core/appsettings.h"
#include "core/staticreset.h"
#include "platform/emulator/systemtable.h"
#include "platform/net/replylimits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace CoreLoader {

namespace {

QString g_folder;
// A weak pointer: when a manager that was set from outside is destroyed, this turns null and nam()
// makes a new one.
QPointer<QNetworkAccessManager> g_nam;

void reset() { g_folder.clear(); }
ZT_STATIC_RESET(reset)

QNetworkAccessManager* nam()
{
    if (!g_nam)
        g_nam = new QNetworkAccessManager;
    return g_nam;
}

// Puts the callback off to the event loop, so a caller of fetch never sees it run before fetch has
// returned. If the context is destroyed first, the callback is dropped.
void later(QObject* context, Done done, const QByteArray& core, const QString& error)
{
    QTimer::singleShot(0, context, [done = std::move(done), core, error] { done(core, error); });
}

QString cacheFile(const QString& key) { return QDir(cacheFolder()).filePath(key + QStringLiteral(".so")); }

// Storing is best effort: a failure is silent and only means another download next time. QSaveFile
// replaces the old file on commit, so an interrupted write leaves no half module under the final
// name.
void store(const QString& key, const QByteArray& bytes)
{
    const QString folder = cacheFolder();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile f(cacheFile(key));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(bytes);
    f.commit();
}

} // namespace

QByteArray sha256Hex(const QByteArray& bytes)
{
    // The hex digits are lower case, so a pin written in upper case would not match.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString cacheFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/cores");
}

void setCacheFolder(const QString& folder) { g_folder = folder; }

void setNetworkAccessManager(QNetworkAccessManager* n) { g_nam = n; }

void fetch(const QString& key, QObject* context, Done done)
{
    const SystemTable::System system = SystemTable::find(key);
    if (system.key.isEmpty() || !system.playable)
        return later(context, std::move(done), {}, QStringLiteral("no core for the system \"%1\"").arg(key));
    const QByteArray pin = AppSettings::get().corePins.value(key).toLatin1();
    // A SHA-256 is 32 bytes, hence 64 hex digits; an absent or cut pin ends here, before the cache
    // or the network is touched.
    if (pin.size() != 64)
        return later(context, std::move(done), {}, QStringLiteral("no pinned core for the system \"%1\"").arg(key));

    QFile cached(cacheFile(key));
    // The size is looked at before reading, so an oversized file is not pulled into memory. A file
    // that is too large or fails the hash falls through to the download, whose result replaces it.
    if (cached.open(QIODevice::ReadOnly) && cached.size() <= MAX_CORE_BYTES) {
        const QByteArray bytes = cached.readAll();
        if (sha256Hex(bytes) == pin)
            return later(context, std::move(done), bytes, {});
    }

    // A relative core path is resolved against the base, so a base without a closing slash would
    // lose its last path segment.
    const QUrl url = QUrl(AppSettings::get().contentBase).resolved(QUrl(SystemTable::corePath(key)));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = nam()->get(request);
    ReplyLimits::apply(reply, FETCH_TIMEOUT_MS, MAX_CORE_BYTES);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, key, pin, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            // Tells an end by time or size limit from other errors. Otherwise the HTTP status is
            // shown when there is one, such as "the core download failed: 404", and the network's
            // own error text when there is none.
            const ReplyLimits::Ended why = ReplyLimits::ended(reply);
            done({}, why == ReplyLimits::TimedOut ? QStringLiteral("the core download timed out")
                     : why == ReplyLimits::TooLarge
                         ? QStringLiteral("the core download is too large")
                         : QStringLiteral("the core download failed: %1")
                               .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0
                                        ? QString::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                                        : reply->errorString()));
            return;
        }
        const QByteArray bytes = reply->readAll();
        if (sha256Hex(bytes) != pin) {
            done({}, QStringLiteral("the core does not match its pin"));
            return;
        }
        store(key, bytes);
        done(bytes, {});
    });
}

} // namespace CoreLoader
