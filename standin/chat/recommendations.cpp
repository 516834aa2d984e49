// Praise, complaint and the black market. Every rule is the server's: the giver is the
// connection's user, the step follows the giver's roles, a pair rates once a day, and the
// reputation stays within the bounds of the target's fame level. Quantities bought are
// checked here (above 0, within the bound and the buyer's coins); sums are 64-bit.

#include "standin/chatservice.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QSet>

namespace standin {

namespace {
constexpr qint64 kDayMs = 86400000;
constexpr int kResultBase = 100;
constexpr qint64 kCoinsPerRec = 150;
constexpr int kMaxQuantity = 1000000000; // a quantity past it is not a quantity

// The fame level by the counts the client is sent at start-up, read as the client reads
// them: one past the first count above the fame, 14 when none is.
int fameLevel(const World& w, qint64 fame)
{
    const QJsonArray counts = w.config().value("fameTable").toArray();
    for (int i = 0; i < counts.size() && i < 14; ++i)
        if (counts.at(i).toDouble() > double(fame))
            return i + 1;
    return 14;
}
int maxReputation(const World& w, qint64 fame) { return 200 + 50 * fameLevel(w, fame); }
} // namespace

class RecommendationCalls : public ChatService
{
public:
    explicit RecommendationCalls(ChatServer& server)
        : ChatService(server, "recommendations")
    {
        handle("appendRec", &RecommendationCalls::appendRec);
        handle("buyRec", &RecommendationCalls::buyRec);
        handle("buyFame", &RecommendationCalls::buyFame);
    }

private:
    QSet<QString> m_rated; // "giver target day"

    int step(const ChatClient& c, const User& giver, const User& target, bool good) const
    {
        int s = good ? 1 : -1;
        if (c.instance == giver.id)
            s *= 30;
        const QJsonObject& cfg = world().config();
        const bool crowned = giver.id == cfg.value("queen").toString() || giver.id == cfg.value("king").toString();
        if (giver.moderator != 0 && target.moderator == 0)
            s *= 10;
        else if (crowned)
            s *= 10;
        return s == -1 ? -2 : s;
    }

    // (isGood, user id): 100 + the giver's recommendations left on success, else the refusal's code.
    void appendRec(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(11);
        const bool good = args.value(0).toBool();
        User* target = world().user(args.value(1).toString());
        if (!target || !isOnline(target->id))
            return reply.result(4);
        if (target->id == me->id)
            return reply.result(5);
        const qint64 now = world().now();
        if (me->chatBanUntil > now)
            return reply.result(good ? 8 : 9);
        if (me->recs <= 0)
            return reply.result(1);
        const QString pair = me->id + ' ' + target->id + ' ' + QString::number(now / kDayMs);
        if (m_rated.contains(pair))
            return reply.result(2);
        const int s = step(c, *me, *target, good);
        const int bound = maxReputation(world(), target->fame);
        if (good && target->reputation >= bound)
            return reply.result(6);
        if (!good && target->reputation <= 0)
            return reply.result(7);
        const qint64 next = qBound<qint64>(0, qint64(target->reputation) + s, qint64(bound));
        const int delta = int(next - target->reputation);
        target->reputation = int(next);
        me->recs -= 1;
        m_rated.insert(pair);
        reply.result(kResultBase + me->recs);
        pushToUser(target->id, "appendRec", {delta, target->reputation, me->id});
    }

    // (points): 5 bought, 1 zero, 2 a wrong quantity, 3 past the level's bound, 4 short of
    // coins, 8 a guest.
    void buyRec(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        bool whole = false;
        const qint64 n = qint64(args.value(0).toDouble(&whole));
        if (whole && n == 0)
            return reply.result(1);
        if (!whole || n < 0 || n > kMaxQuantity)
            return reply.result(2);
        if (qint64(me->reputation) + n > maxReputation(world(), me->fame))
            return reply.result(3);
        const qint64 price = n * kCoinsPerRec;
        if (me->money < price)
            return reply.result(4);
        me->reputation += int(n);
        reply.result(5);
        chargeCoins(*me, price, QString("%1 reputation").arg(n));
        pushToUser(me->id, "appendRec", {double(n), me->reputation});
    }

    // (points): 4 bought, 1 zero, 2 a wrong quantity, 3 short of coins, 8 a guest; 1.5 coins a
    // point, rounded down.
    void buyFame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        bool whole = false;
        const qint64 n = qint64(args.value(0).toDouble(&whole));
        if (whole && n == 0)
            return reply.result(1);
        if (!whole || n < 0 || n > kMaxQuantity)
            return reply.result(2);
        const qint64 price = n * 3 / 2;
        if (me->money < price)
            return reply.result(3);
        me->fame += n;
        reply.result(4);
        chargeCoins(*me, price, QString("%1 fame").arg(n));
        pushToUser(me->id, "updateMoneyAndFame", {double(me->money), double(me->fame)});
    }
};
ZT_CHAT_SERVICE(RecommendationCalls)

} // namespace standin
