// The geo-location service: where the caller is, as "geoinfo" tells it, and the city search
// over the cities of the world ("search": country, q).

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace standin {

namespace {
constexpr int kMaxCities = 20;
} // namespace

void registerGeoService(HttpServer& http, Standin& s)
{
    http.route("/geo/geoinfo", [&s](const HttpRequest&) {
        s.calls().record("http", QString(), QString(), "geo/geoinfo", {});
        if (auto forced = s.calls().takeReply("http", "geo/geoinfo"))
            return HttpReply::json(toJson(*forced));
        // Everybody on loopback is in Moscow.
        const QJsonObject reply{
            {"country", QJsonObject{{"iso_code", "RU"}, {"names", QJsonObject{{"en", "Russia"}, {"ru", "Россия"}}}}},
            {"city", QJsonObject{{"geoname_id", 524901}, {"names", QJsonObject{{"en", "Moscow"}, {"ru", "Москва"}}}}}};
        return HttpReply::json(reply);
    });
    http.route("/geo/search", [&s](const HttpRequest& r) {
        const QString q = r.var("q").trimmed().toLower();
        bool ok = false;
        const int country = r.var("country").toInt(&ok);
        s.calls().record("http", QString(), QString(), "geo/search",
                         {QVariantMap{{"country", r.var("country")}, {"q", r.var("q")}}});
        if (auto forced = s.calls().takeReply("http", "geo/search"))
            return HttpReply::json(toJson(*forced));
        if (!ok || q.size() < 2 || q.size() > 60)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "country and q (2 to 60 characters)"}});
        // Written by hand: the cities go in the world's order, which a JSON object would sort.
        QByteArray body = "{";
        int found = 0;
        for (const City& c : s.world().cities()) {
            if (c.country != country || !c.name.toLower().contains(q))
                continue;
            if (found++)
                body += ',';
            body += '"' + QByteArray::number(c.id) + "\":";
            body += QJsonDocument(QJsonArray{c.name}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            if (found == kMaxCities)
                break;
        }
        body += '}';
        return HttpReply::text(body, "application/json");
    });
}

} // namespace standin
