// The profile form's upload ("cloud/upload_profile", the address "get_upload_profile_url"
// gives): a multipart form that changes the session's user, checked field by field, the
// avatar decoded again within limits and kept as the content host's photo. The answer is the
// user's own directory record.

#include "standin/calllog.h"
#include "standin/chatservice.h"
#include "standin/httpserver.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace standin {

namespace {
constexpr int kMinNick = 3;
constexpr int kMaxNick = 30;
constexpr qsizetype kMaxAvatarBytes = 512 * 1024;
constexpr int kMaxAvatarSide = 1000;
constexpr int kAvatarSide = 100;

struct Part
{
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};

// The quoted value after key=" in a header line. A missing key and an unclosed quote both give an
// empty array.
QByteArray attribute(const QByteArray& header, const QByteArray& key)
{
    const QByteArray marker = key + "=\"";
    const qsizetype at = header.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    const qsizetype to = header.indexOf('"', from);
    return to < 0 ? QByteArray() : header.mid(from, to - from);
}

// The parts of a multipart/form-data body; none when it is not one.
QList<Part> parseMultipart(const HttpRequest& r)
{
    const QByteArray type = r.header("Content-Type");
    const qsizetype b = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || b < 0)
        return {};
    // 9 is the length of "boundary=". The value may be quoted, and the quotes are not part of the
    // delimiter.
    QByteArray boundary = type.mid(b + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty() || boundary.size() > 200)
        return {};
    const QByteArray delimiter = "--" + boundary;
    QList<Part> parts;
    qsizetype pos = r.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the end of the form, and a line break means
        // another part follows. Anything else discards the whole form, including parts already
        // read.
        if (r.body.mid(pos, 2) == "--")
            break;
        if (r.body.mid(pos, 2) != "\r\n")
            return {};
        pos += 2;
        const qsizetype headEnd = r.body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, not to the data, so binary
        // content keeps its exact length. A part without a following delimiter makes the body
        // invalid, so a truncated upload yields no parts.
        const qsizetype next = r.body.indexOf("\r\n" + delimiter, pos);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return {};
        Part p;
        for (const QByteArray& line : r.body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                p.name = attribute(l, "name");
                p.fileName = attribute(l, "filename");
            } else if (l.toLower().startsWith("content-type:")) {
                p.contentType = l.mid(13).trimmed();
            }
        }
        p.data = r.body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(p);
        // Skips only the line break, leaving pos on the dashes of the next delimiter, as the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

HttpReply refuse(const QString& why) { return HttpReply::json(QJsonObject{{"error", true}, {"message", why}}, 400); }

// The picture again, from its bytes: a JPEG or PNG of at most kMaxAvatarSide a side, stored as
// a kAvatarSide square JPEG. A null image when it is anything else.
QByteArray avatarJpeg(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxAvatarBytes)
        return {};
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // In megabytes. This setter is static in Qt, so it applies to every image reader in the
    // process. A 1000 by 1000 picture at 4 bytes a pixel needs about 4 MB.
    reader.setAllocationLimit(16);
    // The format is detected from the bytes; the content type the client declared is only logged.
    if (reader.format() != "jpeg" && reader.format() != "png")
        return {};
    // The size is asked for before read(), so an oversized picture is turned down without being
    // decoded.
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > kMaxAvatarSide || size.height() > kMaxAvatarSide)
        return {};
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // The shorter side becomes 100 and the middle is cut out: 400 by 200 scales to 200 by 100,
    // then the copy starts at x = 50. RGB32 drops transparency, which JPEG cannot hold.
    picture = picture.scaled(kAvatarSide, kAvatarSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    picture = picture.copy((picture.width() - kAvatarSide) / 2, (picture.height() - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return out;
}

// Somebody born on 29 February 2008 counts as adult from 28 February 2026, since addYears falls
// back to the last day of the month.
bool isAdultOn(const QDate& dob, const QDate& today) { return dob.isValid() && dob.addYears(18) <= today; }
} // namespace

// The handler keeps a reference to s, so s must outlive the route.
void registerProfileUploadService(HttpServer& http, Standin& s)
{
    http.route("/cloud/upload_profile", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        // A later part with the same name replaces an earlier one. A body that could not be parsed
        // leaves the form empty.
        QHash<QByteArray, Part> form;
        for (const Part& p : parseMultipart(r))
            form.insert(p.name, p);
        User* u = s.world().userBySession(QString::fromUtf8(form.value("sid").data));
        QVariantMap logged;
        for (auto it = form.constBegin(); it != form.constEnd(); ++it) {
            // The session id is masked and the avatar reduced to its size, type and file name, so
            // neither is written to the log in full.
            if (it.key() == "sid")
                logged.insert("sid", "<sid>");
            else if (it.key() == "avatar")
                logged.insert("avatar", QVariantMap{{"_size", it->data.size()},
                                                    {"type", QString::fromUtf8(it->contentType)},
                                                    {"filename", QString::fromUtf8(it->fileName)}});
            else
                logged.insert(QString::fromUtf8(it.key()), QString::fromUtf8(it->data));
        }
        // Recorded before the session check, so refused uploads appear too, with an empty user id
        // when the session is unknown. A forced reply also comes first and leaves the user
        // unchanged.
        s.calls().record("http", QString(), u ? u->id : QString(), "upload_profile", {logged});
        if (auto forced = s.calls().takeReply("http", "upload_profile"))
            return HttpReply::json(toJson(*forced));
        if (!u)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "no session"}}, 403);

        const QString nick = ChatService::cleanText(
                                 QString::fromUtf8(QByteArray::fromPercentEncoding(form.value("nick").data)), 200)
                                 .simplified();
        // Counted in code points: an emoji that takes two UTF-16 units is one character here.
        const qsizetype nickLength = nick.toUcs4().size();
        if (nickLength < kMinNick || nickLength > kMaxNick)
            return refuse("the nick has 3 to 30 characters");
        bool ok = false;
        // Seconds since the epoch, negative before 1970. Both dates are taken in UTC, and today
        // comes from the world's clock, not the system's.
        const qint64 dobSeconds = form.value("dob").data.toLongLong(&ok);
        const QDate dob = ok ? QDateTime::fromSecsSinceEpoch(dobSeconds, QTimeZone::utc()).date() : QDate();
        const QDate today = QDateTime::fromMSecsSinceEpoch(s.world().now(), QTimeZone::utc()).date();
        if (!dob.isValid() || dob.year() < 1900 || !isAdultOn(dob, today))
            return refuse("the date of birth is not of an adult");
        const QByteArray sex = form.value("sex").data;
        if (sex != "true" && sex != "false")
            return refuse("sex is true or false");
        // The instance is only checked for its form; it is not stored on the user.
        static const QRegularExpression instRe("^[A-Za-z0-9_]{1,64}$");
        if (!instRe.match(QString::fromUtf8(form.value("inst").data)).hasMatch())
            return refuse("no such instance");
        const int country = form.value("country").data.toInt(&ok);
        if (!ok || country < 0 || country > 999)
            return refuse("no such country");
        const int cityId = form.value("city").data.toInt(&ok);
        if (!ok || cityId < 0)
            return refuse("no such city");
        // City 0 means none given and passes with any country in range. Another id must exist and
        // belong to the chosen country.
        const City* city = cityId ? s.world().city(cityId) : nullptr;
        if (cityId && (!city || city->country != country))
            return refuse("no such city in that country");
        QByteArray avatar;
        // The avatar is optional, but one that is sent and fails to decode refuses the whole form.
        if (form.contains("avatar")) {
            avatar = avatarJpeg(form.value("avatar").data);
            if (avatar.isEmpty())
                return refuse("the avatar is not a picture within the limits");
        }

        // Writing starts only after the last check, so a refused form leaves the user exactly as
        // before. Keep new checks above this line.
        u->nick = nick;
        u->dob = dobSeconds * 1000;
        u->sex = sex == "true";
        u->country = country;
        u->city = cityId;
        u->cityName = city ? city->name : QString();
        // Without a new avatar the old photo and its version stay as they are.
        if (!avatar.isEmpty()) {
            u->uploadedPhoto = avatar;
            ++u->photoVersion;
            u->hasPhoto = true;
        }
        return HttpReply::json(QJsonObject::fromVariantMap(s.world().directoryRecord(*u, s.contentBase())));
    });
}

} // namespace standin
