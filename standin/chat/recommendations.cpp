// Praise, complaint and the black market. Every rule is the server's: the giver is the
// connection's user, the step follows the giver's roles, a pair rates once a day, and the
// reputation stays within the bounds of the target's fame level. Quantities bought are
// checked here (above 0, within the bound and the buyer's coins); sums are 64-bit.
// A member's first log-in of a day tops his recommendations up to the world's daily count
// ("addRec"). In demo mode the demo world's users nobody speaks for now and then praise a
// connected member, by the same rules.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

namespace standin {

namespace {
constexpr qint64 kDayMs = 86400000;
constexpr int kResultBase = 100;
constexpr qint64 kCoinsPerRec = 150;
constexpr int kMaxQuantity = 1000000000; // a quantity past it is not a quantity
constexpr int kDefaultDailyRecs = 3;
constexpr int kFirstPraiseMinMs = 10000; // soon after the start, so a demo shows one early
constexpr int kFirstPraiseMaxMs = 20000;
constexpr int kPraiseMinMs = 40000;
constexpr int kPraiseMaxMs = 90000;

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

// A quantity to buy: the refusal's code (1 zero, 2 not a quantity), or 0 with `n` set.
int readQuantity(const QVariant& arg, qint64& n)
{
    bool whole = false;
    n = qint64(arg.toDouble(&whole));
    if (whole && n == 0)
        return 1;
    if (!whole || n < 0 || n > kMaxQuantity)
        return 2;
    return 0;
}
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
        if (standin().options().demo) {
            m_praise.setSingleShot(true);
            QObject::connect(&m_praise, &QTimer::timeout, [this] {
                praiseSomebody();
                schedulePraise(kPraiseMinMs, kPraiseMaxMs);
            });
            schedulePraise(kFirstPraiseMinMs, kFirstPraiseMaxMs);
        }
    }

    void reset() override { m_rated.clear(); }

    // The first log-in of a (UTC) day brings the daily recommendations to whoever has fewer.
    void userCameOnline(ChatClient& c, qint64 previousLogin) override
    {
        User* me = world().user(c.userId);
        const qint64 today = world().now() / kDayMs;
        if (!me || previousLogin / kDayMs >= today)
            return;
        const int daily = world().config().value("dailyRecs").toInt(kDefaultDailyRecs);
        if (me->recs >= daily)
            return;
        me->recs = daily;
        pushToUser(me->id, "addRec", {me->recs});
    }

private:
    QSet<QString> m_rated; // "giver target day"
    QTimer m_praise;

    // `admin`: the giver speaks through the administrators' instance.
    int step(bool admin, const User& giver, const User& target, bool good) const
    {
        int s = good ? 1 : -1;
        if (admin)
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
        const int refused = give(*me, *target, good, step(c.instance == me->id, *me, *target, good));
        if (refused)
            return reply.result(refused);
        reply.result(kResultBase + me->recs);
    }

    // The checks past who is online, then the step within the target's bound and the push to
    // the target: 0, or the refusal's code.
    int give(User& me, User& target, bool good, int s)
    {
        const qint64 now = world().now();
        if (me.chatBanUntil > now)
            return good ? 8 : 9;
        if (me.recs <= 0)
            return 1;
        const QString pair = me.id + ' ' + target.id + ' ' + QString::number(now / kDayMs);
        if (m_rated.contains(pair))
            return 2;
        const int bound = maxReputation(world(), target.fame);
        if (good && target.reputation >= bound)
            return 6;
        if (!good && target.reputation <= 0)
            return 7;
        const qint64 next = qBound<qint64>(0, qint64(target.reputation) + s, qint64(bound));
        const int delta = int(next - target.reputation);
        target.reputation = int(next);
        me.recs -= 1;
        m_rated.insert(pair);
        pushToUser(target.id, "appendRec", {delta, target.reputation, me.id});
        return 0;
    }

    void schedulePraise(int minMs, int maxMs)
    {
        m_praise.start(minMs + int(QRandomGenerator::global()->bounded(maxMs - minMs)));
    }

    // An offline demo user with recommendations left praises a connected member, by the rules
    // of anybody's praise.
    void praiseSomebody()
    {
        QStringList members;
        for (const ChatClient& c : clients()) {
            if (!c.userId.isEmpty() && !members.contains(c.userId))
                members << c.userId;
        }
        QStringList givers;
        for (const User& u : world().users()) {
            if (!isOnline(u.id) && u.moderator == 0 && !u.blocked && u.recs > 0)
                givers << u.id;
        }
        if (members.isEmpty() || givers.isEmpty())
            return;
        User* target = world().user(members.value(int(QRandomGenerator::global()->bounded(int(members.size())))));
        User* giver = world().user(givers.value(int(QRandomGenerator::global()->bounded(int(givers.size())))));
        if (target && giver)
            give(*giver, *target, true, step(false, *giver, *target, true));
    }

    // (points): 5 bought, 1 zero, 2 a wrong quantity, 3 past the level's bound, 4 short of
    // coins, 8 a guest.
    void buyRec(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        qint64 n = 0;
        if (const int refused = readQuantity(args.value(0), n))
            return reply.result(refused);
        if (qint64(me->reputation) + n > maxReputation(world(), me->fame))
            return reply.result(3);
        const qint64 price = n * kCoinsPerRec;
        if (me->money < price)
            return reply.result(4);
        me->reputation += int(n);
        reply.result(5);
        chargeCoins(*me, price, QString("{27} %1").arg(n));
        pushToUser(me->id, "appendRec", {double(n), me->reputation});
    }

    // (points): 4 bought, 1 zero, 2 a wrong quantity, 3 short of coins, 8 a guest; 1.5 coins a
    // point, rounded down.
    void buyFame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        qint64 n = 0;
        if (const int refused = readQuantity(args.value(0), n))
            return reply.result(refused);
        const qint64 price = n * 3 / 2;
        if (me->money < price)
            return reply.result(3);
        me->fame += n;
        reply.result(4);
        me->money = qMax<qint64>(0, me->money - price);
        standin().addMoneyLine(*me, QString("{26} %1").arg(n), -price, n);
        pushToUser(me->id, "updateMoney", {me->money});
        pushToUser(me->id, "updateMoneyAndFame", {double(me->money), double(me->fame)});
    }
};
ZT_CHAT_SERVICE(RecommendationCalls)

} // namespace standin
