// The cloud JSON API: "api/" and a method name, form variables in, JSON out.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace standin {

namespace {

using Method = std::function<QJsonValue(const HttpRequest&, Standin&)>;

QJsonObject idSet(const QStringList& ids, const QString& except)
{
    QJsonObject o;
    for (const auto& id : ids) {
        if (id != except)
            o.insert(id, true);
    }
    return o;
}

// Methods that act as the own user take the user from "sid", never from "uid".
User* sessionUser(const HttpRequest& r, Standin& s)
{
    return s.world().userBySession(r.sessionId());
}

QJsonValue refused()
{
    return QJsonObject{{"error", true}, {"message", "no session"}};
}

const QMap<QString, Method>& methods()
{
    static const QMap<QString, Method> table = {
        {"get_idols",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             const User* u = s.world().user(r.var("uid"));
             return u ? idSet(u->idols, u->id) : QJsonObject{};
         }},
        {"get_friends",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             const User* u = s.world().user(r.var("uid"));
             return u ? idSet(u->friends, u->id) : QJsonObject{};
         }},
        {"get_fans",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             QJsonObject o;
             const QString uid = r.var("uid");
             for (const auto& u : s.world().users()) {
                 if (u.idols.contains(uid))
                     o.insert(u.id, true);
             }
             return o;
         }},
        {"save_geoinfo",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             User* u = sessionUser(r, s);
             if (!u)
                 return refused();
             bool ok = false;
             const int city = r.var("city").toInt(&ok);
             if (ok && city > 0)
                 u->city = city;
             const int country = r.var("country").toInt(&ok);
             if (ok && country > 0)
                 u->country = country;
             return QString("ok");
         }},
        {"on_finish_broadcast",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             return sessionUser(r, s) ? QJsonValue("ok") : refused();
         }},
        {"game_finish", [](const HttpRequest&, Standin&) -> QJsonValue { return QString("ok"); }},
        {"get_tvservice", [](const HttpRequest&, Standin&) -> QJsonValue { return QJsonObject{}; }},
        {"get_letter", [](const HttpRequest&, Standin&) -> QJsonValue { return QJsonObject{}; }},
        {"get_user_actions", [](const HttpRequest&, Standin&) -> QJsonValue { return QJsonObject{}; }},
        {"get_letters_unread",
         [](const HttpRequest& r, Standin& s) -> QJsonValue { return sessionUser(r, s) ? 0 : QJsonValue(refused()); }},
        {"add_friendship",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             User* me = sessionUser(r, s);
             if (!me)
                 return refused();
             User* other = s.world().user(r.var("friend_md5id"));
             if (!other || other->id == me->id)
                 return QString("no such user");
             if (!me->friends.contains(other->id))
                 me->friends << other->id;
             if (!other->friends.contains(me->id))
                 other->friends << me->id;
             return QString("ok");
         }},
        {"remove_friendship",
         [](const HttpRequest& r, Standin& s) -> QJsonValue {
             User* me = sessionUser(r, s);
             if (!me)
                 return refused();
             User* other = s.world().user(r.var("friend_md5id"));
             if (!other)
                 return QString("no such user");
             me->friends.removeAll(other->id);
             other->friends.removeAll(me->id);
             return QString("ok");
         }},
    };
    return table;
}

} // namespace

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
        const auto it = methods().constFind(method);
        if (it == methods().constEnd())
            return HttpReply::error(404, "unknown method");
        return HttpReply::json((*it)(r, s));
    });
}

} // namespace standin
