// Owned presents: "getPresents" lists the caller's presents, "appendPresent" places, moves or
// takes one out over the caller's video, "sellPresent" sells one back for half its price.
// The owner is always the caller's session, never an argument; the limit of placed presents
// is the owner's fame level times 5. A place is stored clamped into 0..99, so every echo is
// a place the client reads as it stands.

#include "standin/chat/presents.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace standin {

namespace {

constexpr int kNotYours = 1;
constexpr int kDone = 2;
constexpr int kLimit = 3;
constexpr int kBadPlace = 4; // one coordinate a number and the other not, or no number at all
constexpr int kSold = 1;
constexpr int kNotSold = 2;
constexpr int kGuest = 8;
constexpr int kPerLevel = 5;
constexpr double kMaxPlace = 99;

bool isPlaced(const QVariantMap& p)
{
    const QVariant x = p.value("x");
    return x.isValid() && !x.isNull() && std::isfinite(x.toDouble());
}

} // namespace

class OwnedPresentCalls : public PresentGiver
{
public:
    explicit OwnedPresentCalls(ChatServer& server)
        : PresentGiver(server, "ownedpresents")
    {
        handle("getPresents", &OwnedPresentCalls::getPresents);
        handle("appendPresent", &OwnedPresentCalls::appendPresent);
        handle("sellPresent", &OwnedPresentCalls::sellPresent);
    }

private:
    int fameLevel(qint64 fame) const
    {
        const QJsonArray counts = world().config().value("fameTable").toArray();
        for (int i = 0; i < counts.size() && i < 14; ++i)
            if (counts.at(i).toDouble() > double(fame))
                return i + 1;
        return 14;
    }

    static int indexOf(const User& u, const QString& id)
    {
        for (int i = 0; i < u.presents.size(); ++i)
            if (u.presents.at(i).toMap().value("id").toString() == id)
                return i;
        return -1;
    }

    void getPresents(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        QVariantList list;
        if (me)
            for (const QVariant& v : me->presents) {
                QVariantMap p = v.toMap();
                p.remove("from");
                list.append(p);
            }
        reply.result(list);
    }

    // (present id, left, top): both numbers place it, both not-a-number take it out.
    void appendPresent(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        const int at = me ? indexOf(*me, args.value(0).toString()) : -1;
        if (at < 0)
            return reply.result(kNotYours);
        const double x = args.value(1).toDouble();
        const double y = args.value(2).toDouble();
        QVariantMap p = me->presents.at(at).toMap();
        const QString id = p.value("id").toString();
        if (std::isnan(x) && std::isnan(y)) {
            p.remove("x");
            p.remove("y");
            me->presents[at] = p;
            pushToRoomAndOwner(me->id, "unAppendPresent", {me->id, id});
            return reply.result(kDone);
        }
        if (!std::isfinite(x) || !std::isfinite(y))
            return reply.result(kBadPlace);
        if (!isPlaced(p) && World::placedPresents(*me).size() >= fameLevel(me->fame) * kPerLevel)
            return reply.result(kLimit);
        p.insert("x", qBound(0.0, x, kMaxPlace));
        p.insert("y", qBound(0.0, y, kMaxPlace));
        me->presents[at] = p;
        QVariantMap pushed = p;
        pushed.remove("from");
        pushToRoomAndOwner(me->id, "appendPresent", {me->id, pushed});
        reply.result(kDone);
    }

    void sellPresent(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kGuest);
        const int at = indexOf(*me, args.value(0).toString());
        if (at < 0)
            return reply.result(kNotSold);
        const QVariantMap p = me->presents.takeAt(at).toMap();
        const QString id = p.value("id").toString();
        const QString kind = p.value("type").toString();
        const qint64 back = priceOf(kind) / 2;
        if (back > 0) {
            me->money += back;
            standin().addMoneyLine(*me, "sold present " + kind, back);
            pushToUser(me->id, "updateMoney", {double(me->money)});
        }
        if (isPlaced(p))
            pushToRoomAndOwner(me->id, "unAppendPresent", {me->id, id});
        pushToUser(me->id, "sellPresent", {id});
        reply.result(kSold);
    }
};
ZT_CHAT_SERVICE(OwnedPresentCalls)

} // namespace standin
