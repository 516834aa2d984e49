// Legions: founding one, the members' list with their figures, joining by invitation,
// declining, leaving and dissolving. Every call acts as the connection's user; only a pending
// invitation lets a user join.

#include "standin/chatservice.h"
#include "standin/world.h"

namespace standin {

class LegionCalls : public ChatService
{
public:
    static constexpr qint64 kCreatePrice = 100000;
    static constexpr int kCreateReputation = 300;

    explicit LegionCalls(ChatServer& server)
        : ChatService(server, "legions")
    {
        handle("createLegion", &LegionCalls::createLegion);
        handle("getLegionUsers", &LegionCalls::getLegionUsers);
        handle("inLegion", &LegionCalls::inLegion);
        handle("cancelInviteLegion", &LegionCalls::cancelInviteLegion);
        handle("outLegion", &LegionCalls::outLegion);
        handle("removeLegion", &LegionCalls::removeLegion);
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
        chargeCoins(*me, kCreatePrice, "{50}");
        Legion l;
        l.id = me->id;
        l.title = me->nick;
        world().legions().insert(l.id, l);
        me->legionId = l.id;
        me->stars = 0;
        push(c, "createLegion", {l.toObject()});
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
        for (const QString& id : ids)
            pushToUser(id, "removeLegion", {object});
    }
};
ZT_CHAT_SERVICE(LegionCalls)

} // namespace standin
