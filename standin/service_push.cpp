// The push service of the mobile shell ("push/register", "push/poll") and the application
// cloud API's "push/save_apid_by_sid", which ties a device's push token to the user of the
// session it names.

#include "standin/httpserver.h"
#include "standin/pushhub.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace standin {

// Keeps the push tokens of devices and the notifications waiting for them. Registering creates a
// token for an application and device, send() queues under a known token, and polling takes
// notifications out from the front. Saving ties a token to the session's user. All of this works
// on one PushHub, and a token must be registered before it can be sent to, polled or saved.
bool PushHub::knows(const QString& token) const
{
    for (const QString& t : tokens)
        if (t == token)
            return true;
    return false;
}

// Returns false for an unknown token and queues nothing. Above kMaxWaiting the oldest entries are
// dropped, so a device that does not poll keeps the latest ones.
bool PushHub::send(const QString& token, const QJsonObject& notification)
{
    if (!knows(token))
        return false;
    QList<QJsonObject>& q = waiting[token];
    q.append(notification);
    while (q.size() > kMaxWaiting)
        q.removeFirst();
    return true;
}

namespace {

// The pattern admits no slash, so the key app + "/" + device can be split in only one way.
bool validId(const QString& v)
{
    static const QRegularExpression kId("^[0-9A-Za-z-]{1,64}$");
    return kId.match(v).hasMatch();
}

} // namespace

void registerPushService(HttpServer& http, Standin& s)
{
    // One token per device and application, the same at every registration.
    http.route("/push/register", [&s](const HttpRequest& r) {
        const QString app = r.var("app_id");
        const QString device = r.var("device");
        s.calls().record("http", QString(), QString(), "push/register", {app, r.var("sender_id")});
        if (r.method != "POST" || !validId(app) || !validId(device) || !validId(r.var("sender_id")))
            return HttpReply::json(QJsonObject{{"error", "POST with app_id, sender_id and device"}}, 400);
        // The checks above must come first: operator[] inserts an empty token for a new key, and
        // knows("") would match one left empty.
        QString& token = s.pushHub().tokens[app + "/" + device];
        if (token.isEmpty())
            token = "apid-" + QString::number(QRandomGenerator::system()->generate64(), 16);
        return HttpReply::json(QJsonObject{{"token", token}});
    });

    http.route("/push/poll", [&s](const HttpRequest& r) {
        const QString token = r.var("token");
        PushHub& hub = s.pushHub();
        if (r.method != "POST" || !hub.knows(token))
            return HttpReply::json(QJsonObject{{"error", "unknown token"}}, 404);
        QList<QJsonObject>& q = hub.waiting[token];
        QJsonArray out;
        // What exceeds kMaxPerPoll stays queued for the next poll.
        while (!q.isEmpty() && out.size() < PushHub::kMaxPerPoll)
            out.append(q.takeFirst());
        // Empty polls are not recorded, which keeps repeated polling from filling the call record.
        if (!out.isEmpty())
            s.calls().record("http", QString(), QString(), "push/poll", {token, double(out.size())});
        return HttpReply::json(QJsonObject{{"notifications", out}});
    });

    http.route("/cloud/push/save_apid_by_sid", [&s](const HttpRequest& r) {
        const QString apid = r.var("apid");
        User* u = r.method == "POST" ? s.world().userBySession(r.var("session_id")) : nullptr;
        // The word "session" is recorded in place of the session id itself.
        s.calls().record("http", QString(), u ? u->id : QString(), "cloud/push/save_apid_by_sid",
                         {apid, r.var("app"), r.var("session_id").isEmpty() ? "" : "session"});
        if (r.method != "POST" || r.var("app") != "kite7" || !s.pushHub().knows(apid))
            return HttpReply::json(QJsonObject{{"result", false}, {"error", "unknown token"}});
        if (u)
            s.pushHub().savedByUser.insert(u->id, apid);
        return HttpReply::json(QJsonObject{{"result", true}});
    });
}

} // namespace standin
