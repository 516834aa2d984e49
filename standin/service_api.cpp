// The cloud JSON API: "api/" and a method name, form variables in, JSON out. The methods
// are those of the feature areas (apimethods.h).

#include "standin/apimethods.h"
#include "standin/httpserver.h"
#include "standin/standin.h"

namespace standin {

void registerApiService(HttpServer& http, Standin& s)
{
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
