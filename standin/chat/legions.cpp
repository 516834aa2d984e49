// Legions: founding one, the members' list with their figures, joining by invitation,
// declining, leaving and dissolving, ranks, wages from the legion's bank, the emblem and the
// owner's clearing of the figures. Every call acts as the connection's user; only a pending
// invitation lets a user join, and only the owner ranks, buys an emblem, clears and dissolves.

#include "platform/picture/picturedecoder.h"
#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

namespace standin {

class LegionCalls : public ChatService
{
public:
    static constexpr qint64 kCreatePrice = 100000;
    static constexpr int kCreateReputation = 300;
    static constexpr qint64 kEmblemPrice = 10000;
    static constexpr qint64 kClearStatsPrice = 5000;
    static constexpr qint64 kStarWage = 120; // coins per star and hour
    static constexpr qint64 kWagesGapMs = 3600 * 1000;
    static constexpr int kEmblemSide = 154;
    static constexpr qsizetype kEmblemMaxBytes = 128 * 1024;

    explicit LegionCalls(ChatServer& server)
        : ChatService(server, "legions")
    {
        handle("createLegion", &LegionCalls::createLegion);
        handle("getLegionUsers", &LegionCalls::getLegionUsers);
        handle("inLegion", &LegionCalls::inLegion);
        handle("cancelInviteLegion", &LegionCalls::cancelInviteLegion);
        handle("outLegion", &LegionCalls::outLegion);
        handle("removeLegion", &LegionCalls::removeLegion);
        handle("setStars", &LegionCalls::setStars);
        handle("getWagesLegion", &LegionCalls::getWagesLegion);
        handle("buyEmblemaLegion", &LegionCalls::buyEmblemaLegion);
        handle("clearStats", &LegionCalls::clearStats);
    }

private:
    QVariantMap userObject(const User& u) const
    {
        QVariantMap o = world().chatUserObject(u, isOnline(u.id));
        o.insert("nick", u.nick);
        o.insert("sex", u.sex);
        return o;
    }
    QStringList members(const QString& legionId) const
    {
        QStringList out;
        for (const User& u : world().users())
            if (u.legionId == legionId)
                out << u.id;
        return out;
    }
    void pushToMembers(const QString& legionId, const QString& name, const QVariantList& args) const
    {
        for (const QString& id : members(legionId))
            pushToUser(id, name, args);
    }

    // 8 a guest, 6 owns one already, 3 in another legion, 2 too little reputation, 1 short of
    // coins; 0 founded (the push comes first).
    void createLegion(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        if (world().legion(me->id))
            return reply.result(6);
        if (!me->legionId.isEmpty())
            return reply.result(3);
        if (me->reputation < kCreateReputation)
            return reply.result(2);
        if (me->money < kCreatePrice)
            return reply.result(1);
        chargeCoins(*me, kCreatePrice, "{41}");
        Legion l;
        l.id = me->id;
        l.title = me->nick;
        world().legions().insert(l.id, l);
        me->legionId = l.id;
        me->stars = 0;
        push(c, "createLegion", {l.toObject()});
        syncLegionRoom(me->id);
        reply.result(0);
    }

    void getLegionUsers(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        const User* me = world().user(c.userId);
        const Legion* l = me ? world().legion(me->legionId) : nullptr;
        if (!l)
            return reply.result(QVariantMap{});
        QVariantList users;
        QVariantMap money;
        QVariantMap fame;
        for (const QString& id : members(l->id)) {
            if (const User* u = world().user(id))
                users << userObject(*u);
            money.insert(id, double(l->statsMoney.value(id)));
            fame.insert(id, double(l->statsFame.value(id)));
        }
        reply.result(QVariantMap{
            {"legion", l->toObject()}, {"text", l->text}, {"statsMoney", money}, {"statsFame", fame}, {"users", users}});
    }

    // 8 a guest, 2 no such legion, 1 no pending invitation; 3 joined.
    void inLegion(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        Legion* l = world().legion(args.value(0).toString());
        if (!l)
            return reply.result(2);
        const qint64 lapses = l->invitations.take(me->id);
        if (lapses <= world().now() || !me->legionId.isEmpty())
            return reply.result(1);
        me->legionId = l->id;
        me->stars = 1;
        reply.result(3);
        pushToMembers(l->id, "inLegion", {l->toObject(), userObject(*me)});
        syncLegionRoom(me->id);
    }

    // 1 no such legion.
    void cancelInviteLegion(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        Legion* l = world().legion(args.value(0).toString());
        if (!l)
            return reply.result(1);
        l->invitations.remove(c.userId);
        reply.result(0);
    }

    // 1 not in that legion. The owner dissolves his legion instead.
    void outLegion(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        const Legion* l = world().legion(args.value(0).toString());
        if (!me || !l || me->legionId != l->id)
            return reply.result(1);
        if (me->id == l->id)
            return reply.result(2);
        const QVariantList pushed{l->toObject(), userObject(*me)};
        pushToMembers(l->id, "outLegion", pushed);
        me->legionId.clear();
        me->stars = 0;
        syncLegionRoom(me->id);
        reply.result(0);
    }

    // 1 no legion of mine.
    void removeLegion(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        const Legion* l = me ? world().legion(me->id) : nullptr;
        if (!l)
            return reply.result(1);
        const QVariantMap object = l->toObject();
        const QStringList ids = members(l->id);
        for (const QString& id : ids) {
            if (User* u = world().user(id)) {
                u->legionId.clear();
                u->stars = 0;
            }
        }
        world().legions().remove(me->id);
        reply.result(0);
        for (const QString& id : ids) {
            pushToUser(id, "removeLegion", {object});
            syncLegionRoom(id);
        }
    }

    // (member id, rank 1 to 5): 1 not an owner, 2 not a member of my legion (nor a rank);
    // every member hears "setStars".
    void setStars(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* me = world().user(c.userId);
        const Legion* l = me ? world().legion(me->id) : nullptr;
        if (!l)
            return reply.result(1);
        User* u = world().user(args.value(0).toString());
        const int stars = args.value(1).toInt();
        if (!u || u->id == l->id || u->legionId != l->id || stars < 1 || stars > 5)
            return reply.result(2);
        u->stars = stars;
        reply.result(0);
        pushToMembers(l->id, "setStars", {u->id, stars});
    }

    // {"code": 2 in no legion (or its owner, who draws none), 1 too early, 3 the bank is short;
    // 0 paid, "time": seconds to the next wage}. The wage is the rank times 120 an hour, from
    // the legion's bank; the members hear the bank's new figure.
    void getWagesLegion(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(QVariantMap{{"code", 8}});
        Legion* l = world().legion(me->legionId);
        if (!l || me->id == l->id || me->stars < 1)
            return reply.result(QVariantMap{{"code", 2}});
        const qint64 now = world().now();
        const qint64 at = l->wagesAt.value(me->id);
        if (at > now)
            return reply.result(QVariantMap{{"code", 1}, {"time", double((at - now + 999) / 1000)}});
        const qint64 wage = kStarWage * me->stars;
        if (l->bank < wage)
            return reply.result(QVariantMap{{"code", 3}});
        l->bank -= wage;
        l->wagesAt.insert(me->id, now + kWagesGapMs);
        me->money += wage;
        standin().addMoneyLine(*me, "{50}", wage);
        reply.result(QVariantMap{{"code", 0}, {"time", double(kWagesGapMs / 1000)}});
        pushToUser(me->id, "updateMoney", {double(me->money)});
        pushToMembers(l->id, "updateLegionMoney", {double(l->bank)});
    }

    // (PNG bytes, legion id): 8 not the owner of that legion, 7 no such legion, 10 that same
    // emblem, 2 short of coins; 0 bought, and every member hears the new picture. Only a PNG
    // of at most 154 x 154 within the size cap is taken (else 8).
    void buyEmblemaLegion(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        Legion* l = world().legion(args.value(1).toString());
        if (!l)
            return reply.result(7);
        if (l->id != me->id)
            return reply.result(8);
        const QByteArray png = args.value(0).toByteArray();
        picture::Limits limits{kEmblemMaxBytes, kEmblemSide, qint64(kEmblemSide) * kEmblemSide, 0, true, true};
        if (picture::inspect(png).format != picture::Format::Png || picture::decode(png, limits).isNull())
            return reply.result(8);
        if (png == l->emblem)
            return reply.result(10);
        if (me->money < kEmblemPrice)
            return reply.result(2);
        chargeCoins(*me, kEmblemPrice, "{57}");
        l->emblem = png;
        reply.result(0);
        pushToMembers(l->id, "onChangeEmblemaLegion", {png});
    }

    // 2 not an owner, 1 short of coins; 0 cleared, and every member hears "clearStats".
    void clearStats(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        Legion* l = me ? world().legion(me->id) : nullptr;
        if (!l)
            return reply.result(me ? 2 : 8);
        if (me->money < kClearStatsPrice)
            return reply.result(1);
        chargeCoins(*me, kClearStatsPrice, "{22}");
        l->statsMoney.clear();
        l->statsFame.clear();
        reply.result(0);
        pushToMembers(l->id, "clearStats", {});
    }
};
ZT_CHAT_SERVICE(LegionCalls)

} // namespace standin
