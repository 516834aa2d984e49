// The social networks of the mobile shell's logins ("gg" Google, "vk", "fb" Facebook), each a
// small OAuth 2 server for native applications (RFC 8252): a consent page, where a demo user
// signs in with the world's login and password, redirecting to a loopback address of the
// application with a one-time code; the token endpoint, which takes the code only with the
// PKCE verifier of its challenge (S256); and the platform site's "oauth/<network>", which
// exchanges a network's access token, posted in the body, for a platform session.

#include "standin/httpserver.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

namespace standin {

namespace {

struct Grant
{
    QString network;
    QString userId;
    QString clientId;
    QString redirect;
    QString challenge;
    qint64 expires = 0;
};

struct Networks
{
    QHash<QString, Grant> codes; // one-time codes
    QHash<QString, Grant> tokens; // access tokens
};

constexpr qint64 kCodeLifeMs = 120000;

QString randomText()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16)
           + QString::number(QRandomGenerator::system()->generate64(), 16);
}

// A redirect to the application on this machine: plain http to a loopback address.
bool loopbackRedirect(const QUrl& u)
{
    const QHostAddress a(u.host());
    return u.isValid() && u.scheme() == "http" && !a.isNull() && a.isLoopback() && u.port() > 0 && u.query().isEmpty()
           && u.fragment().isEmpty();
}

HttpReply page(const QString& title, const QString& body, int status = 200)
{
    const QString html = "<!doctype html><meta charset=\"utf-8\"><title>" + title.toHtmlEscaped() + "</title><h1>"
                         + title.toHtmlEscaped() + "</h1>" + body;
    return HttpReply::text(html.toUtf8(), "text/html; charset=utf-8", status);
}

// Back to the application: the page moves on by itself; its link is for a browser that does not.
HttpReply backTo(const QUrl& redirect, const QList<QPair<QString, QString>>& params)
{
    QUrl target = redirect;
    QString query;
    for (const auto& [k, v] : params)
        query += (query.isEmpty() ? "" : "&") + k + "=" + QString::fromLatin1(QUrl::toPercentEncoding(v));
    target.setQuery(query, QUrl::StrictMode);
    const QString href = target.toString(QUrl::FullyEncoded).toHtmlEscaped();
    return page("Back to the app", "<meta http-equiv=\"refresh\" content=\"0;url=" + href
                                       + "\"><p><a id=\"continue\" href=\"" + href + "\">Continue</a></p>");
}

QString challengeOf(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString socialAppId(const QString& network)
{
    static const QHash<QString, QString> ids{{"vk", "7654321"}, {"fb", "123456789012345"}, {"gg", "kite7-gg-client"}};
    return ids.value(network);
}

void registerOAuthService(HttpServer& http, Standin& s)
{
    auto nets = std::make_shared<Networks>();
    QObject::connect(&s, &Standin::worldReset, &s, [nets] { *nets = Networks(); });

    http.route("/oauth-net/", [&s, nets](const HttpRequest& r) {
        const QString network = r.rest.section('/', 0, 0);
        const QString step = r.rest.section('/', 1);
        s.calls().record("http", QString(), QString(), "oauth-net", {network, step});
        if (socialAppId(network).isEmpty())
            return HttpReply::error(404, "no such network");
        const QString clientId = r.var("client_id");
        const QUrl redirect(r.var("redirect_uri"));
        const bool known = clientId == socialAppId(network) && loopbackRedirect(redirect);

        if (step == "authorize" && r.method == "GET") {
            if (!known)
                return page("Sign-in", "<p>This application is not known here.</p>", 400);
            if (r.var("response_type") != "code" || r.var("code_challenge_method") != "S256"
                || r.var("code_challenge").size() < 43)
                return backTo(redirect, {{"error", "invalid_request"}, {"state", r.var("state")}});
            QString hidden;
            for (const char* k : {"client_id", "redirect_uri", "state", "code_challenge", "scope"})
                hidden += QString("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(k, r.var(k).toHtmlEscaped());
            return page("Sign in to " + network.toUpper(),
                        "<form method=\"post\" action=\"/oauth-net/" + network + "/approve\">" + hidden
                            + "<p>Login <input name=\"login\"></p><p>Password <input name=\"password\" type=\"password\"></p>"
                              "<p><button name=\"decision\" value=\"allow\">Allow</button> "
                              "<button name=\"decision\" value=\"deny\">Deny</button></p></form>");
        }
        if (step == "approve" && r.method == "POST") {
            if (!known)
                return page("Sign-in", "<p>This application is not known here.</p>", 400);
            if (r.var("decision") != "allow")
                return backTo(redirect, {{"error", "access_denied"}, {"state", r.var("state")}});
            const User* u = s.world().userByLogin(r.var("login"), r.var("password"));
            if (!u || u->blocked)
                return page("Sign in to " + network.toUpper(), "<p>Wrong login or password.</p>", 403);
            const QString code = randomText();
            nets->codes.insert(code, Grant{network, u->id, clientId, redirect.toString(), r.var("code_challenge"),
                                           QDateTime::currentMSecsSinceEpoch() + kCodeLifeMs});
            return backTo(redirect, {{"code", code}, {"state", r.var("state")}});
        }
        if (step == "token" && r.method == "POST") {
            // A code works once, for its application and redirect, with the verifier of its challenge.
            const Grant g = nets->codes.take(r.var("code"));
            if (g.userId.isEmpty() || g.network != network || g.clientId != clientId
                || g.redirect != r.var("redirect_uri") || r.var("grant_type") != "authorization_code"
                || g.expires < QDateTime::currentMSecsSinceEpoch() || challengeOf(r.var("code_verifier")) != g.challenge)
                return HttpReply::json(QJsonObject{{"error", "invalid_grant"}}, 400);
            const QString token = randomText();
            nets->tokens.insert(token, g);
            const User* u = s.world().user(g.userId);
            QJsonObject reply{{"access_token", token}, {"token_type", "bearer"}, {"expires_in", 3600}};
            if (network != "fb" && u)
                reply.insert("email", (u->login.isEmpty() ? u->zid : u->login) + "@" + network + ".example");
            return HttpReply::json(reply);
        }
        return HttpReply::error(404, "no such page");
    });

    // The platform's exchange: a network's token, posted, for a session of its user.
    http.route("/site/oauth/", [&s, nets](const HttpRequest& r) {
        const QString network = r.rest;
        QStringList keys;
        for (const auto& [k, v] : r.form().queryItems())
            keys << k;
        const Grant g = r.method == "POST" ? nets->tokens.value(r.var("access_token")) : Grant();
        s.calls().record("http", QString(), g.userId, "site/oauth", {network, keys.join(',')});
        if (g.userId.isEmpty() || g.network != network || r.var("client_id") != "kite7" || r.var("mode") != "gp")
            return HttpReply::json(QJsonObject{{"error", "bad token"}});
        const User* u = s.world().user(g.userId);
        if (!u || u->blocked)
            return HttpReply::json(QJsonObject{{"error", "blocked"}});
        return HttpReply::json(
            QJsonObject{{"result", QJsonObject{{"session_id", s.world().issueSession(u->id)}, {"userid", u->id}}}});
    });
}

} // namespace standin
