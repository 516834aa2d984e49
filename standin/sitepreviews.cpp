/*
 * Keeps users' preview pictures as JPEG files in one folder below the data folder, and offers HTTP
 * routes to upload and fetch them. An upload goes from the multipart parser through the session
 * and action checks to the store, which tests the name and the picture before writing. Fetching
 * passes the same name check, so both directions agree on what a file may be called. No picture is
 * held in memory between requests; the folder is the shared state, and a world reset removes it.
 */
#include "standin/sitepreviews.h"

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace standin {

namespace {
QString folder(const Standin& s) { return QDir(s.options().dataDir).filePath("site-previews"); }

// The value of a "name=" or "filename=" attribute of a Content-Disposition line.
QString attribute(const QByteArray& line, const QByteArray& key)
{
    // The start or semicolon before the key keeps "name" from matching inside "filename". For
    // `form-data; name="photo"; filename="a.jpg"` the key "name" gives "photo". The key goes into
    // the pattern unescaped, so it has to be a plain word.
    const QRegularExpression re(QString("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QString::fromLatin1(key)));
    const auto m = re.match(QString::fromUtf8(line));
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

bool SitePreviews::isName(const QString& name)
{
    // Only lower-case letters and digits pass, so a name cannot hold a slash or a dot and the path
    // built from it stays in the folder.
    static const QRegularExpression re("^[a-z0-9]{32}(game)?\\z");
    return re.match(name).hasMatch();
}

QString SitePreviews::path(const Standin& s, const QString& name)
{
    return isName(name) ? QDir(folder(s)).filePath(name + ".jpg") : QString();
}

bool SitePreviews::store(const Standin& s, const QString& name, const QByteArray& jpeg)
{
    // Only size and the three opening bytes of a JPEG are tested; the picture is not decoded.
    // Exactly 524288 bytes still pass, and an empty upload fails on the opening bytes.
    if (!isName(name) || jpeg.size() > kMaxBytes || !jpeg.startsWith("\xff\xd8\xff"))
        return false;
    QDir().mkpath(folder(s));
    QSaveFile f(path(s, name));
    // QSaveFile writes beside the target and replaces it in commit(), so a failed write leaves the
    // earlier preview in place.
    return f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size() && f.commit();
}

QByteArray SitePreviews::load(const Standin& s, const QString& name)
{
    QFile f(path(s, name));
    // A bad name gives an empty path, and testing it first means open() is not tried on it. Every
    // failure returns empty bytes, which the route turns into a 404.
    if (!isName(name) || !f.open(QIODevice::ReadOnly) || f.size() > kMaxBytes)
        return {};
    return f.readAll();
}

void SitePreviews::clear(const Standin& s) { QDir(folder(s)).removeRecursively(); }

// All or nothing: a body that breaks off before the closing delimiter yields no parts, even if
// earlier ones were complete.
QList<SitePreviews::Part> SitePreviews::parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    const int at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return {};
    const QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.isEmpty() || boundary.size() > 70)
        return {};
    const QByteArray delimiter = "--" + boundary;
    QList<Part> parts;
    qsizetype pos = body.indexOf(delimiter);
    // At the top of each turn `pos` stands on a delimiter. Two dashes after it close the body, a
    // line break opens another part, and anything else rejects the whole.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return {};
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        // The blank line that ends the headers has to come before the next delimiter, or it
        // belongs to a later part.
        if (headEnd < 0 || next < 0 || headEnd > next)
            return {};
        Part p;
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                p.name = attribute(l, "name");
                p.fileName = attribute(l, "filename");
            }
        }
        // The 4 is the length of the blank line's "\r\n\r\n". With headEnd 60 and next 164 the
        // body starts at 64 and has 100 bytes.
        p.body = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(p);
        // Steps over the line break only, so that the next turn starts on the delimiter itself.
        pos = next + 2;
    }
    return {};
}

void registerSitePreviewService(HttpServer& http, Standin& s)
{
    // A reset restores the world without anybody's uploads.
    QObject::connect(&s, &Standin::worldReset, &s, [&s] { SitePreviews::clear(s); });

    http.route("/site/api/stream/write", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        // Null for an unknown session. The call is logged before the refusal, so tests see
        // rejected notices too, with an empty user.
        const User* u = s.world().userBySession(r.var("access_token"));
        // The token is a session: the log keeps who it named, never the token.
        s.calls().record("http", QString(), u ? u->id : QString(), "site/api/stream/write",
                         {r.var("app"), r.var("type"), r.var("instid")});
        if (!u)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "bad access token"}}, 403);
        return HttpReply::json(QJsonObject{{"ok", true}});
    });

    http.route("/site/social/shower", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        const User* u = s.world().userBySession(QString::fromUtf8(r.header("X-ZE-SESSID")));
        const QList<SitePreviews::Part> parts = SitePreviews::parseMultipart(r.header("Content-Type"), r.body);
        QHash<QString, QString> fields;
        QByteArray photo;
        for (const auto& p : parts) {
            // A "photo" part without a file name counts as an ordinary text field. If a field or
            // the photo comes twice, the last one wins.
            if (p.name == "photo" && !p.fileName.isEmpty())
                photo = p.body;
            else
                fields.insert(p.name, QString::fromUtf8(p.body));
        }
        const bool game = fields.value("type") == "game";
        s.calls().record("http", QString(), u ? u->id : QString(), "site/social/shower",
                         {fields.value("app"), fields.value("act"), fields.value("instid"), fields.value("type"),
                          fields.value("title"), photo.size()});
        if (!u)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "not logged in"}}, 403);
        if (fields.value("act") != "set_preview" || fields.value("app") != "kite7")
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "unknown action"}}, 400);
        // The suffix gives the game preview a file of its own, so it does not overwrite the user's
        // other one.
        if (!SitePreviews::store(s, u->id + (game ? "game" : ""), photo))
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "not a JPEG picture"}}, 400);
        return HttpReply::json(QJsonObject{{"ok", true}});
    });

    http.route("/site/uploads/users_photo/previews/kite7/", [&s](const HttpRequest& r) {
        QString name = r.rest;
        if (!name.endsWith(".jpg"))
            return HttpReply::error(404, "not found");
        // Cuts the four characters of ".jpg": "<uid>game.jpg" becomes "<uid>game", the form load()
        // checks.
        name.chop(4);
        const QByteArray jpeg = SitePreviews::load(s, name);
        if (jpeg.isEmpty())
            return HttpReply::error(404, "no preview");
        return HttpReply::text(jpeg, "image/jpeg");
    });
}

} // namespace standin
