// The content host: the demo users' photos (drawn on demand) and static files.

#include "standin/httpserver.h"
#include "standin/photos.h"
#include "standin/standin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace standin {

namespace {

// A request path never leaves the root: no "..", no absolute parts, and the resolved
// file must still lie inside the root after links are followed.
QString safeFile(const QString& root, const QString& rest)
{
    // An empty root turns static files off. A backslash is refused because Windows also takes it
    // as a separator, so "a\..\b" would pass the split on '/' below as one harmless part.
    if (root.isEmpty() || rest.isEmpty() || rest.contains('\\') || rest.contains(QChar(0)))
        return {};
    const QStringList parts = rest.split('/');
    // An empty part means a leading, trailing or doubled slash: "a//b" splits into "a", "" and "b"
    // and is refused.
    for (const auto& p : parts) {
        if (p.isEmpty() || p == "." || p == "..")
            return {};
    }
    const QString rootCanon = QFileInfo(root).canonicalFilePath();
    const QString canon = QFileInfo(QDir(root).filePath(rest)).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so missing files end here too.
    // The added '/' keeps out siblings: with root "/srv/content", "/srv/content-old/x" must not
    // pass as inside it.
    if (rootCanon.isEmpty() || canon.isEmpty() || !canon.startsWith(rootCanon + '/'))
        return {};
    return QFileInfo(canon).isFile() ? canon : QString();
}

} // namespace

void registerContentService(HttpServer& http, Standin& s)
{
    // The present pictures, by checked names only (assets/tools/make_present_pictures.py).
    http.route("/content/kite7/img/presents/", [](const HttpRequest& r) {
        // The class allows neither '/' nor a second dot, so the name can be joined to the
        // directory without safeFile(). \z, unlike $, also refuses a trailing newline.
        static const QRegularExpression name("^present_[a-z0-9_]{1,60}\\.png\\z");
        if (!name.match(r.rest).hasMatch())
            return HttpReply::error(404, "not found");
        QFile f(QDir(QStringLiteral(ZT_STANDIN_PRESENTS_DIR)).filePath(r.rest));
        if (!f.open(QIODevice::ReadOnly))
            return HttpReply::error(404, "not found");
        return HttpReply::text(f.readAll(), "image/png");
    });
    // The handler outlives this function, so it shares ownership of the portrait cache, which is
    // keyed by user id.
    auto photos = std::make_shared<QHash<QString, QByteArray>>();
    http.route("/content/", [&s, photos](const HttpRequest& r) {
        static const QRegularExpression uploaded("^photos/([a-z0-9]{32})\\.([0-9]{1,9})\\.jpg\\z");
        if (const auto m = uploaded.match(r.rest); m.hasMatch()) {
            // The version is compared as text: for photoVersion 7, "7" matches but "07" or an
            // older "6" gets 404.
            const User* u = s.world().user(m.captured(1));
            if (!u || u->uploadedPhoto.isEmpty() || QString::number(u->photoVersion) != m.captured(2))
                return HttpReply::error(404, "no photo");
            return HttpReply::text(u->uploadedPhoto, "image/jpeg");
        }
        static const QRegularExpression photo("^photos/([a-z0-9]{32})\\.png\\z");
        const auto m = photo.match(r.rest);
        if (m.hasMatch()) {
            const User* u = s.world().user(m.captured(1));
            if (!u || !u->hasPhoto)
                return HttpReply::error(404, "no photo");
            // A portrait is drawn on the first request for its user and served from the cache
            // afterwards.
            auto it = photos->find(u->id);
            if (it == photos->end())
                it = photos->insert(u->id, drawPortrait(u->id, u->sex, 100));
            return HttpReply::text(*it, "image/png");
        }
        // Photo paths that fit neither pattern also end up here, as ordinary file names under the
        // content root.
        const QString file = safeFile(s.options().contentRoot, r.rest);
        if (file.isEmpty())
            return HttpReply::error(404, "not found");
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return HttpReply::error(404, "not found");
        return HttpReply::text(f.readAll(), QMimeDatabase().mimeTypeForFile(file).name().toUtf8());
    });
}

} // namespace standin
