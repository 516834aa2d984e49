// Where the user lives.

#include "standin/apimethods.h"
#include "standin/standin.h"

namespace standin {

void addGeoMethods(ApiMethods& api)
{
    api.add("save_geoinfo", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* u = ApiMethods::sessionUser(r, s);
        if (!u)
            return ApiMethods::refused();
        // City and country are saved independently: a missing, non-numeric, zero or negative value
        // keeps the old one. With city "abc" and country "5" only the country changes, and the
        // answer is still "ok".
        bool ok = false;
        const int city = r.var("city").toInt(&ok);
        if (ok && city > 0)
            u->city = city;
        const int country = r.var("country").toInt(&ok);
        if (ok && country > 0)
            u->country = country;
        return QString("ok");
    });
}

} // namespace standin
