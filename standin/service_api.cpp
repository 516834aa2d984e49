// The cloud JSON API: "api/" and a method name, form variables in, JSON out. The methods
// are those of the feature areas (apimethods.h).

#include "standin/apimethods.h"
#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace standin {

namespace {

// A catalogue game's preview: the game's own picture when the demo drew one, else its colour
// and a pad; its title on top.
QByteArray drawGamePreview(const TvGame& g)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(g.colour ? g.colour : 0x203040));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (!g.picture.isNull()) {
        p.drawImage(QRectF(0, 0, 160, 120), g.picture);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRect(QRectF(0, 0, 160, 40));
    } else {
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRoundedRect(QRectF(50, 62, 60, 30), 8, 8);
        p.setBrush(QColor(0, 0, 0, 160));
        p.drawRect(QRectF(58, 74, 14, 5));
        p.drawRect(QRectF(62, 70, 5, 14));
        p.drawEllipse(QPointF(92, 74), 4, 4);
        p.drawEllipse(QPointF(100, 80), 4, 4);
    }
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(g.picture.isNull() ? QRectF(6, 8, 148, 48) : QRectF(4, 2, 152, 36), Qt::AlignCenter | Qt::TextWordWrap,
               g.title);
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

} // namespace

void registerApiService(HttpServer& http, Standin& s)
{
    http.route("/cloud/upload/game", [&s](const HttpRequest& r) {
        const User* u = s.world().userBySession(r.sessionId());
        s.calls().record("http", QString(), u ? u->id : QString(), "cloud/upload/game",
                         {QVariantMap{{"bytes", r.body.size()}, {"type", QString::fromLatin1(r.header("content-type"))}}});
        return HttpReply::text(u ? "ok" : "refused");
    });
    // The cloud's files: a catalogue game's ROM (a file of the content folder) and preview.
    http.route("/cloud/img/", [&s](const HttpRequest& r) {
        static const QRegularExpression file("^games/([A-Za-z0-9_-]{1,64})\\.([a-z]{2,3})\\z");
        const auto m = file.match(r.rest);
        const auto it = m.hasMatch() ? s.world().tvGames().constFind(m.captured(1)) : s.world().tvGames().constEnd();
        if (it == s.world().tvGames().constEnd())
            return HttpReply::error(404, "not found");
        if (m.captured(2) == "png")
            return HttpReply::text(drawGamePreview(*it), "image/png");
        if (m.captured(2) != it->system)
            return HttpReply::error(404, "not found");
        const QString root = QFileInfo(s.options().contentRoot).canonicalFilePath();
        const QString path = QFileInfo(QDir(root).filePath(it->romFile)).canonicalFilePath();
        QFile f(path);
        if (root.isEmpty() || !path.startsWith(root + '/') || !f.open(QIODevice::ReadOnly))
            return HttpReply::error(404, "no rom");
        return HttpReply::text(f.readAll(), "application/octet-stream");
    });
    http.route("/cloud/api/", [&s](const HttpRequest& r) {
        const QString method = r.rest;
        QVariantMap vars;
        for (const auto& item : r.form().queryItems(QUrl::FullyDecoded)) {
            // The session id is a secret: it is not kept in the call record.
            vars.insert(item.first, item.first == "sid" ? QVariant(QString("<sid>")) : QVariant(item.second));
        }
        const User* u = s.world().userBySession(r.sessionId());
        s.calls().record("api", QString(), u ? u->id : QString(), method, {vars});
        if (auto forced = s.calls().takeReply("api", method))
            return HttpReply::json(toJson(*forced));
        const ApiMethods::Method* m = s.apiMethods().find(method);
        if (!m)
            return HttpReply::error(404, "unknown method");
        const QJsonValue answer = (*m)(r, s);
        if (const auto text = ApiMethods::plainTextOf(answer))
            return HttpReply::text(text->toUtf8());
        return HttpReply::json(answer);
    });
}

} // namespace standin
