// The platform site: its JSON-RPC 2.0 endpoint, log-in issuing session ids, the user id
// lookup by platform id, default avatars and a plain page for everything the web stage opens.

#include "standin/httpserver.h"
#include "standin/photos.h"
#include "standin/standin.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

namespace standin {

namespace {

// Answers JSON-RPC calls that hand out sign-in links, checks passwords to issue session ids, finds
// users by zid, draws two default portraits and renders a plain page for other paths under
// "/site/". The RPC route and the "/site/" route share one token table through a shared pointer,
// which keeps it alive after registration returns. "getInviteUri" stores a token for the session's
// user there, and "auth/signin" takes it out again.
QJsonObject rpcError(const QJsonValue& id, int code, const QString& message)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"error", QJsonObject{{"code", code}, {"message", message}}}, {"id", id}};
}

// Joins two 64-bit draws in hex without padding, so the length varies up to 32 digits.
QString randomToken()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16)
           + QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

void registerPlatformService(HttpServer& http, Standin& s)
{
    // One-time sign-in tokens of "getInviteUri": token -> user id.
    auto tokens = std::make_shared<QHash<QString, QString>>();

    http.route("/site/rpc", [&s, tokens](const HttpRequest& r) {
        // A body that is not a JSON object becomes an empty object here, so it is recorded with an
        // empty method and then refused with -32600.
        const QJsonObject req = QJsonDocument::fromJson(r.body).object();
        const QJsonValue id = req.value("id");
        const QString method = req.value("method").toString();
        s.calls().record("http", QString(), QString(), "site/rpc", {method});
        if (req.value("jsonrpc").toString() != "2.0")
            return HttpReply::json(rpcError(id, -32600, "invalid request"));
        // The forced reply is looked up before the method name is checked, so it can also answer a
        // method this route does not know.
        if (auto forced = s.calls().takeReply("http", "site/rpc:" + method))
            return HttpReply::json(QJsonObject{{"jsonrpc", "2.0"}, {"result", toJson(*forced)}, {"id", id}});
        if (method != "getInviteUri")
            return HttpReply::json(rpcError(id, -32601, "method not found"));
        const User* u = s.world().userBySession(req.value("params").toObject().value("access_token").toString());
        if (!u)
            return HttpReply::json(rpcError(id, 401, "bad access token"));
        const QString token = randomToken();
        tokens->insert(token, u->id);
        // The link ends with an empty "redirect_uri=" for the caller to fill. Left empty, it is
        // not a valid target and sign-in answers 403.
        const QString uri = s.httpBase() + "site/auth/signin?token=" + token + "&redirect_uri=";
        return HttpReply::json(QJsonObject{{"jsonrpc", "2.0"}, {"result", uri}, {"id", id}});
    });

    // Log-in with nick (or platform id) and password; answers a new session id.
    http.route("/site/login", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        const User* u = s.world().userByLogin(r.var("login"), r.var("password"));
        // Recorded before the check, so a failed log-in shows up too, with an empty user id. The
        // password is left out.
        s.calls().record("http", QString(), u ? u->id : QString(), "site/login", {r.var("login")});
        // A blocked user gets the same answer as a wrong password.
        if (!u || u->blocked)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "wrong login or password"}});
        const QString sid = s.world().issueSession(u->id);
        return HttpReply::json(QJsonObject{{"session_id", sid}, {"uid", u->id}, {"zid", u->zid}});
    });

    http.route("/site/social/getuserid/", [&s](const HttpRequest& r) {
        s.calls().record("http", QString(), QString(), "site/social/getuserid", {r.rest});
        const User* u = s.world().userByZid(r.rest);
        // An unknown id gives an empty object, not an error status.
        return HttpReply::json(u ? QJsonObject{{"userid", u->id}} : QJsonObject{});
    });

    http.route("/site/templates/skin/maxone/images/avatar_female_100x100.png",
               [](const HttpRequest&) { return HttpReply::text(drawPortrait("default", true), "image/png"); });
    http.route("/site/templates/skin/maxone/images/avatar_male_100x100.png",
               [](const HttpRequest&) { return HttpReply::text(drawPortrait("default", false), "image/png"); });

    http.route("/site/", [&s, tokens](const HttpRequest& r) {
        if (r.rest == "auth/signin") {
            // A token works once; the redirect stays on this site.
            const QString token = r.query.queryItemValue("token");
            // The token is used up even when the redirect is refused below, so a second try with a
            // correct target needs a new link.
            const bool known = tokens->remove(token) > 0;
            const QUrl target(r.query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            const QUrl site(s.httpBase());
            // port() is -1 when an address names no port, so the target has to spell its port the
            // same way httpBase() does.
            if (known && target.isValid() && target.scheme() == site.scheme() && target.host() == site.host()
                && target.port() == site.port()) {
                HttpReply reply = HttpReply::text("<!doctype html><meta http-equiv=\"refresh\" content=\"0;url="
                                                      + target.toString(QUrl::FullyEncoded).toHtmlEscaped().toUtf8() + "\">",
                                                  "text/html; charset=utf-8");
                return reply;
            }
            return HttpReply::text("<!doctype html><title>Sign-in</title><p>This sign-in link has expired.",
                                   "text/html; charset=utf-8", 403);
        }
        const QString page = ("<!doctype html><meta charset=\"utf-8\"><title>Demo site</title><h1>Demo site</h1><p>"
                              + r.rest.toHtmlEscaped() + "</p>");
        return HttpReply::text(page.toUtf8(), "text/html; charset=utf-8");
    });
}

} // namespace standin
