// The platform site's page proxy ("social/proxy/?url=") as far as VK video pages go, and the
// VK-style file host. The proxy never fetches anything: it answers only for player pages
// ("/video_ext.php") on an allow-listed VK host, with a fixture page chosen by the video id,
// and refuses every other address, so it cannot serve as an open proxy. The pages name the
// content host's MP4 files; "&start=" cuts a file from that second (ffmpeg, stream copy, cached),
// as VK's file servers start a progressive download.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace standin {

namespace {

const QStringList kVkHosts = {"vk.com", "m.vk.com", "vkvideo.ru"};
constexpr int kCutTimeoutMs = 20000;

struct VkMedia
{
    QString pages = QStringLiteral(ZT_STANDIN_SOURCE_DIR "/vk-pages");
    QString files = QStringLiteral(ZT_STANDIN_VK_MEDIA);
    QString ffmpeg = QStringLiteral(ZT_STANDIN_FFMPEG);
    QTemporaryDir cuts;
    QHash<QString, QByteArray> cache;

    const QByteArray* file(const QString& name)
    {
        auto it = cache.find(name);
        if (it == cache.end()) {
            QFile f(QDir(files).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return nullptr;
            it = cache.insert(name, f.readAll());
        }
        return &*it;
    }

    const QByteArray* cut(const QString& name, int second)
    {
        const QString key = name + QLatin1Char('@') + QString::number(second);
        auto it = cache.find(key);
        if (it != cache.end())
            return &*it;
        if (!QFile::exists(QDir(files).filePath(name)) || !cuts.isValid())
            return nullptr;
        const QString out = cuts.filePath(QStringLiteral("%1.%2.mp4").arg(name).arg(second));
        QProcess p;
        p.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-ss", QString::number(second), "-i",
                         QDir(files).filePath(name), "-c", "copy", "-movflags", "+faststart", out});
        if (!p.waitForFinished(kCutTimeoutMs) || p.exitCode() != 0)
            return nullptr;
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        it = cache.insert(key, f.readAll());
        f.close();
        QFile::remove(out);
        return &*it;
    }
};

} // namespace

void registerVkService(HttpServer& http, Standin& s)
{
    auto media = std::make_shared<VkMedia>();
    Standin* standin = &s;

    http.route("/site/social/proxy/", [media, standin](const HttpRequest& r) {
        static const QRegularExpression videoId("^[0-9]{1,12}\\z");
        const QUrl page(r.query.queryItemValue("url", QUrl::FullyDecoded), QUrl::StrictMode);
        if (!page.isValid() || page.scheme() != "https" || !kVkHosts.contains(page.host().toLower())
            || page.port() != -1 || !page.userInfo().isEmpty())
            return HttpReply::error(403, "the proxy reads VK player pages only");
        if (page.path() != "/video_ext.php")
            return HttpReply::error(403, "the proxy reads VK player pages only");
        const QString id = QUrlQuery(page).queryItemValue("id");
        if (!videoId.match(id).hasMatch())
            return HttpReply::error(404, "no such video");
        QFile f(QDir(media->pages).filePath(id + ".html"));
        if (!f.open(QIODevice::ReadOnly))
            return HttpReply::error(404, "no such video");
        const QString files = QString("https://127.0.0.1:%1/content/vk/").arg(standin->ports().value("https").toInt());
        QByteArray text = f.readAll();
        // The slashes of the path escaped as a page's script writes them.
        const QString host = files.section('/', 0, 2);
        text.replace("{files_escaped}", (host + QString(files).mid(host.size()).replace("/", "\\/")).toUtf8());
        text.replace("{files}", files.toUtf8());
        return HttpReply::text(text, "text/html; charset=utf-8");
    });

    http.route("/content/vk/", [media](const HttpRequest& r) {
        static const QRegularExpression video("^[a-z0-9_]{1,40}\\.(240|360|480|720)\\.mp4\\z");
        static const QRegularExpression cover("^[a-z0-9_]{1,40}\\.jpg\\z");
        static const QRegularExpression second("^[0-9]{1,6}\\z");
        if (cover.match(r.rest).hasMatch()) {
            const QByteArray* f = media->file(r.rest);
            return f ? HttpReply::text(*f, "image/jpeg") : HttpReply::error(404, "not found");
        }
        // VK's file addresses carry a signature; one without it is refused.
        if (!video.match(r.rest).hasMatch() || r.query.queryItemValue("extra").isEmpty())
            return HttpReply::error(404, "not found");
        const QString start = r.query.queryItemValue("start");
        if (!start.isEmpty() && !second.match(start).hasMatch())
            return HttpReply::error(400, "bad start");
        const QByteArray* f = start.isEmpty() || start.toInt() == 0 ? media->file(r.rest)
                                                                    : media->cut(r.rest, start.toInt());
        return f ? HttpReply::text(*f, "video/mp4") : HttpReply::error(404, "not found");
    });
}

} // namespace standin
