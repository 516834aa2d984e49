// The geo-location service: where the caller is, as "geoinfo" tells it.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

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
}

} // namespace standin
