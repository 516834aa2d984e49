// The control channel for tests: JSON verbs over loopback HTTP, each request carrying the
// token given on the command line.

#include "standin/chat/achievements.h"
#include "standin/chat/pets.h"
#include "standin/chat/rounds.h"
#include "standin/chat/elections.h"
#include "standin/httpserver.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <limits>

namespace standin {

namespace {

using Verb = std::function<HttpReply(const QJsonObject&, Standin&)>;

HttpReply ok(QJsonObject o = {})
{
    o.insert("ok", true);
    return HttpReply::json(o);
}

HttpReply fail(const QString& why, int status = 400)
{
    return HttpReply::json(QJsonObject{{"ok", false}, {"error", why}}, status);
}

// The answer to a verb that made the server call clients: the calls' seqs, or the failure.
HttpReply calls(const QList<qint64>& seqs, const QString& error)
{
    if (!error.isEmpty())
        return fail(error);
    QJsonArray a;
    for (qint64 q : seqs)
        a.append(q);
    return ok({{"calls", a}});
}

const QMap<QString, Verb>& verbs()
{
    static const QMap<QString, Verb> table = {
        {"call",
         [](const QJsonObject& o, Standin& s) {
             QString error;
             const QList<qint64> seqs =
                 s.rtmp()->callClient(o.value("service").toString("chat"), o.value("user").toString(),
                                      o.value("connection").toString(), o.value("name").toString(),
                                      fromJsonArray(o.value("args").toArray()), &error);
             return calls(seqs, error);
         }},
        // The picture of a recorded complaint ({index}: its "image_index"), in base64.
        {"complaintImage",
         [](const QJsonObject& o, Standin&) {
             const QByteArray image = complaintImage(o.value("index").toInt(-1));
             if (image.isEmpty())
                 return fail("no such picture");
             return ok({{"image", QString::fromLatin1(image.toBase64())}});
         }},
        // A moderator lost his role for lack of recommendations ({user}): out of the map, and
        // every client hears "onRemoveModer" with reason 1.
        {"moderatorLapse",
         [](const QJsonObject& o, Standin& s) {
             User* u = s.world().user(o.value("user").toString());
             if (!u)
                 return fail("no such user");
             u->moderator = 0;
             QString error;
             const QList<qint64> seqs =
                 s.rtmp()->callClient("chat", "*", QString(), "onRemoveModer", {s.world().chatUserObject(*u, true), 1}, &error);
             return calls(seqs, error);
         }},
        // The seats of the console game in a room ({room, first, second}); a room without a
        // game gets one without ROM.
        {"nesGameSeats",
         [](const QJsonObject& o, Standin& s) {
             const QString room = o.value("room").toString();
             if (!World::isUserId(room))
                 return fail("room must be a user id");
             NesGame& g = s.world().nesGames()[room];
             if (g.ownerId.isEmpty())
                 g.ownerId = room;
             g.first = o.value("first").toString();
             g.second = o.value("second").toString();
             return ok();
         }},
        // The mobile shell's module: {revision} announces and signs another revision;
        // {tamper}, {truncate} spoil the served bundle; {failAnswers: n} fails the next address requests.
        {"shellModule",
         [](const QJsonObject& o, Standin& s) {
             ShellSite& site = s.shellSite();
             if (!site.enabled())
                 return fail("the stand-in serves no module (--module, --module-key)");
             if (o.contains("revision")) {
                 const QJsonValue r = o.value("revision");
                 if (!r.isString() && !r.isDouble())
                     return fail("revision must be a number or a text");
                 QString error;
                 if (!site.announce(r, &error))
                     return fail(error);
             }
             site.tamper = o.value("tamper").toBool(site.tamper);
             site.truncate = o.value("truncate").toBool(site.truncate);
             site.failAnswers = o.value("failAnswers").toInt(site.failAnswers);
             return ok({{"revision", site.revision}});
         }},
        // The shell's app store: {failInventory: n}, {failPurchase: n} fail the next loads or
        // purchases; the answer lists what each device account owns.
        {"store",
         [](const QJsonObject& o, Standin& s) {
             PlayStore& store = s.playStore();
             store.failInventory = o.value("failInventory").toInt(store.failInventory);
             store.failPurchase = o.value("failPurchase").toInt(store.failPurchase);
             QJsonObject owned;
             for (auto it = store.owned.cbegin(); it != store.owned.cend(); ++it) {
                 QJsonArray a;
                 for (const StoreOwned& p : it.value())
                     a.append(p.productId);
                 owned.insert(it.key(), a);
             }
             return ok({{"owned", owned}, {"credited", qsizetype(store.credited.size())}});
         }},
        // The shell's push service: {user} (the token last saved with their session) or
        // {token}, with {title, payload, badge, opened} queues a notification for the device.
        {"push",
         [](const QJsonObject& o, Standin& s) {
             PushHub& hub = s.pushHub();
             const QString token = o.contains("user") ? hub.savedByUser.value(o.value("user").toString())
                                                      : o.value("token").toString();
             const QJsonObject n{{"title", o.value("title").toString()},
                                 {"payload", o.value("payload").toString()},
                                 {"badge", o.value("badge").toInt()},
                                 {"opened", o.value("opened").toBool()}};
             if (!hub.send(token, n))
                 return fail("no such push token");
             return ok({{"token", token}});
         }},
        // Achievement counters: {user, set: {counter: value}}, {user, add: {kind: amount}} (levels
        // passed pay their rewards), {user, reward: "buy_money1"}; answers the user's counters.
        {"achievements",
         [](const QJsonObject& o, Standin& s) {
             QString error;
             const QJsonObject counters = achievementsControl(o, s, &error);
             return error.isEmpty() ? ok({{"counters", counters}}) : fail(error);
         }},
        // Ends a room's round now by the usual rule and starts the next: {room}.
        {"endRound",
         [](const QJsonObject& o, Standin&) {
             QString error;
             return endRoundNow(o.value("room").toString(), &error) ? ok({}) : fail(error);
         }},
        // The elections and the weekly tops: {action: "end", king} crowns now, {action:
        // "remove", user} takes a candidate out, {action: "closeWeek"} closes the week, {action:
        // "stake", user, candidate} stakes as that user; answers both elections and the tops.
        {"elections",
         [](const QJsonObject& o, Standin& s) {
             QString error;
             const QJsonObject state = electionsControl(o, s, &error);
             return error.isEmpty() ? ok({{"elections", state}}) : fail(error);
         }},
        {"setReply",
         [](const QJsonObject& o, Standin& s) {
             const QString name = o.value("name").toString();
             if (name.isEmpty())
                 return fail("name missing");
             s.calls().setReply(o.value("service").toString("chat"), name, fromJson(o.value("reply")),
                                o.value("count").toInt(1));
             return ok();
         }},
        {"directory",
         [](const QJsonObject& o, Standin& s) {
             s.rtmp()->setDirectoryFaults(o.value("delayMs").toInt(), o.value("drop").toInt());
             return ok();
         }},
        {"listener",
         [](const QJsonObject& o, Standin& s) {
             QString error;
             if (!s.rtmp()->controlListener(o.value("listener").toString(), o.value("action").toString(),
                                            o.value("ms").toInt(), &error))
                 return fail(error);
             return ok();
         }},
        {"calls",
         [](const QJsonObject& o, Standin& s) {
             return ok({{"calls", s.calls().query(o.value("service").toString(), o.value("name").toString(),
                                                  o.value("since").toInteger())},
                        {"last", s.calls().lastSeq()}});
         }},
        {"replies",
         [](const QJsonObject& o, Standin& s) {
             return ok({{"replies", s.calls().replies(o.value("since").toInteger())}});
         }},
        {"connections",
         [](const QJsonObject& o, Standin& s) {
             return ok({{"connections", s.rtmp()->connections(o.value("service").toString())}});
         }},
        {"reset",
         [](const QJsonObject&, Standin& s) {
             s.reset();
             return ok();
         }},
        {"ports", [](const QJsonObject&, Standin& s) { return ok({{"ports", s.ports()}}); }},
        // A user's pet: {user, id} with "set" (members; a new id makes a new pet), "feed" or
        // "beat" (standin/chat/pets.h); the owner's room is told.
        {"pet",
         [](const QJsonObject& o, Standin& s) {
             QJsonObject pet;
             QString error;
             if (!petControl(s, o, &pet, &error))
                 return fail(error);
             return ok({{"pet", pet}});
         }},
        // Tips paid on the site reach the receiver: "newTipsReceive" with the donor's record.
        {"tip",
         [](const QJsonObject& o, Standin& s) {
             const User* from = s.world().user(o.value("from").toString());
             const User* to = s.world().user(o.value("to").toString());
             if (!from || !to)
                 return fail("from and to must be users");
             QString error;
             const QVariantMap tips{{"donater", s.world().chatUserObject(*from, true)}};
             const QList<qint64> seqs = s.rtmp()->callClient("chat", to->id, {}, "newTipsReceive", {tips}, &error);
             return calls(seqs, error);
         }},
        // Recommendations granted to a member ({user, add}; a negative `add` takes some back,
        // never below 0): the new count is the user's, and his clients hear "addRec" with it.
        {"addRec",
         [](const QJsonObject& o, Standin& s) {
             User* u = s.world().user(o.value("user").toString());
             if (!u)
                 return fail("user must be a user");
             const qint64 add = qint64(qBound(-1e9, o.value("add").toDouble(), 1e9));
             u->recs = int(qBound(qint64(0), qint64(u->recs) + add, qint64(std::numeric_limits<int>::max())));
             QString error;
             const QList<qint64> seqs = s.rtmp()->callClient("chat", u->id, {}, "addRec", {u->recs}, &error);
             QJsonArray a;
             for (qint64 q : seqs)
                 a.append(q);
             return ok({{"recs", u->recs}, {"calls", a}});
         }},
        // Every pending legion invitation lapses now; the chat server withdraws each from its
        // invitee within a second ("cancelLegionInvite").
        {"lapseLegionInvites",
         [](const QJsonObject&, Standin& s) {
             const qint64 now = s.world().now();
             for (Legion& l : s.world().legions())
                 for (qint64& lapses : l.invitations)
                     lapses = now;
             return ok();
         }},
        // A member's coins set ({user, money}); his clients hear "updateMoney".
        {"money",
         [](const QJsonObject& o, Standin& s) {
             User* u = s.world().user(o.value("user").toString());
             if (!u)
                 return fail("user must be a user");
             u->money = qint64(qBound(0.0, o.value("money").toDouble(), 1e12));
             QString error;
             const QList<qint64> seqs = s.rtmp()->callClient("chat", u->id, {}, "updateMoney", {double(u->money)}, &error);
             return calls(seqs, error);
         }},
        // A legion's bank, which pays its members' wages ({legion, bank}).
        {"legionBank",
         [](const QJsonObject& o, Standin& s) {
             Legion* l = s.world().legion(o.value("legion").toString());
             if (!l)
                 return fail("legion must be a legion");
             l->bank = qint64(qBound(0.0, o.value("bank").toDouble(), 1e12));
             return ok();
         }},
        // The double-coins and double-fame events of the chat server's "init" (the next
        // connections hear them); a flag not given stays as it is.
        {"doubleEvents",
         [](const QJsonObject& o, Standin& s) {
             if (o.contains("coins"))
                 s.world().setSetting("doubleCoinsEvent", o.value("coins").toBool());
             if (o.contains("fame"))
                 s.world().setSetting("doubleFameEvent", o.value("fame").toBool());
             return ok();
         }},
        {"studio",
         [](const QJsonObject& o, Standin& s) {
             if (!s.studioPublisher())
                 return fail("no studio in this build");
             QString error;
             if (!s.studioPublisher()(o.value("path").toString(), o.value("action").toString("start") == "start", &error))
                 return fail(error);
             return ok();
         }},
    };
    return table;
}

} // namespace

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // The length is not secret; the contents are compared without an early exit.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void registerControlService(HttpServer& http, Standin& s)
{
    // The token and the method are checked on the head, before a byte of the body is read.
    auto guard = [&s](const HttpRequest& r) -> std::optional<HttpReply> {
        const QByteArray token = s.options().controlToken.toUtf8();
        QByteArray given = r.header("X-Control-Token");
        if (given.isEmpty() && r.header("Authorization").startsWith("Bearer "))
            given = r.header("Authorization").mid(7);
        if (token.isEmpty() || !constantTimeEquals(token, given))
            return fail("bad or missing control token", 403);
        if (r.method != "POST")
            return fail("POST only", 405);
        return std::nullopt;
    };
    http.route(
        "/control/",
        [&s](const HttpRequest& r) {
        QJsonParseError pe;
        const QJsonDocument doc = r.body.isEmpty() ? QJsonDocument(QJsonObject{}) : QJsonDocument::fromJson(r.body, &pe);
        if (!doc.isObject())
            return fail("body is not a JSON object");
        const auto it = verbs().constFind(r.rest);
        if (it == verbs().constEnd())
            return fail("unknown verb", 404);
        return (*it)(doc.object(), s);
        },
        guard);
}

} // namespace standin
