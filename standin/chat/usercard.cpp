// What one user does to another from the user card: the full record ("getUser"), following
// ("addFan"), the legion's invitation and expulsion, and the paid reveal of an anonymous user.
// Every call acts as the connection's user, never one the call names.

#include "standin/chatservice.h"
#include "standin/world.h"

namespace standin {

class UserCardCalls : public ChatService
{
public:
    static constexpr qint64 kRevealPrice = 50;
    static constexpr qint64 kInvitationMs = 10 * 60000; // an invitation lapses after ten minutes

    explicit UserCardCalls(ChatServer& server)
        : ChatService(server, "user card")
    {
        handle("getUser", &UserCardCalls::getUser);
        handle("addFan", &UserCardCalls::addFan);
        handle("inviteLegion", &UserCardCalls::inviteLegion);
        handle("outLegionUser", &UserCardCalls::outLegionUser);
        handle("showAnonim", &UserCardCalls::showAnonim);
    }

private:
    QVariantMap object(const User& u) const
    {
        QVariantMap o = world().chatUserObject(u, isOnline(u.id));
        o.insert("nick", u.nick);
        o.insert("sex", u.sex);
        return o;
    }

    void getUser(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* u = world().user(args.value(0).toString());
        if (!u)
            return reply.result(QVariantMap{});
        reply.result(QVariantMap{{"user", object(*u)}});
    }

    void addFan(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        User* me = world().user(c.userId);
        User* idol = world().user(args.value(0).toString());
        if (!me || !idol || idol->id == me->id)
            return;
        if (!me->idols.contains(idol->id)) {
            me->idols << idol->id;
            idol->fans += 1;
        }
        pushToUser(idol->id, "onAddFan", {me->id});
    }

    // 8 a guest, 1 no legion, 2 not its owner, 3 the user is in a legion already.
    void inviteLegion(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        if (me->legionId.isEmpty())
            return reply.result(1);
        if (me->legionId != me->id)
            return reply.result(2);
        const User* other = world().user(args.value(0).toString());
        if (!other || other->id == me->id)
            return reply.result(0);
        if (!other->legionId.isEmpty())
            return reply.result(3);
        Legion* legion = world().legion(me->id);
        if (!legion)
            return reply.result(1);
        legion->invitations.insert(other->id, world().now() + kInvitationMs);
        reply.result(0);
        pushToUser(other->id, "sendLegionInvite", {legion->toObject()});
    }

    // 1 no legion, 2 not its owner.
    void outLegionUser(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* me = world().user(c.userId);
        if (!me || me->legionId.isEmpty())
            return reply.result(1);
        if (me->legionId != me->id)
            return reply.result(2);
        User* other = world().user(args.value(0).toString());
        const Legion* legion = world().legion(me->id);
        if (!other || !legion || other->id == me->id || other->legionId != me->id)
            return reply.result(0);
        reply.result(0);
        QVariantMap gone = world().chatUserObject(*other, isOnline(other->id));
        gone.insert("nick", other->nick);
        for (const User& member : world().users()) {
            if (member.legionId == me->id)
                pushToUser(member.id, "outLegion", {legion->toObject(), gone});
        }
        other->legionId.clear();
        other->stars = 0;
        syncLegionRoom(other->id);
    }

    // 1: short of coins (a guest has none). Else both records, to the payer alone.
    void showAnonim(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* anon = world().user(args.value(0).toString());
        const User* base = anon && !anon->anonymousOf.isEmpty() ? world().user(anon->anonymousOf) : nullptr;
        if (!base)
            return reply.result(0);
        User* me = world().user(c.userId);
        if (!me || me->money < kRevealPrice)
            return reply.result(1);
        chargeCoins(*me, kRevealPrice, "{8} u." + base->id);
        reply.result(QVariantMap{{"user", object(*anon)}, {"baseUser", object(*base)}});
    }
};
ZT_CHAT_SERVICE(UserCardCalls)

} // namespace standin
