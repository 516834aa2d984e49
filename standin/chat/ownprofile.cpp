// The own profile's calls: collecting the wages and PRO invisibility. Both act as the
// connection's user only.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

namespace standin {

class OwnProfileCalls : public ChatService
{
public:
    static constexpr qint64 kWagesGapMs = 24 * 3600000; // a day between two wages
    static constexpr int kWagesReputation = 60; // the reputation from which wages are paid

    explicit OwnProfileCalls(ChatServer& server)
        : ChatService(server, "own profile")
    {
        handle("getWages", &OwnProfileCalls::getWages);
        handle("set_pro_invisibility", &OwnProfileCalls::setProInvisibility);
    }

private:
    // {"code": 0 not yet, 1 too little reputation, 8 a guest, 9 a clone; 2 paid, with the
    // seconds to the next wages and the reputation}.
    void getWages(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(QVariantMap{{"code", 8}});
        if (!me->anonymousOf.isEmpty())
            return reply.result(QVariantMap{{"code", 9}});
        if (me->reputation < kWagesReputation)
            return reply.result(QVariantMap{{"code", 1}});
        const qint64 now = world().now();
        if (me->wagesAt > now)
            return reply.result(QVariantMap{{"code", 0}});
        me->wagesAt = now + kWagesGapMs;
        const qint64 wages = me->reputation / 2;
        me->money += wages;
        standin().addMoneyLine(*me, "{49}", wages);
        reply.result(QVariantMap{{"code", 2}, {"time", double(kWagesGapMs / 1000)}, {"myrecs", me->reputation}});
        pushToUser(me->id, "updateMoney", {double(me->money)});
    }

    // PRO users only; the other clients hear of it.
    void setProInvisibility(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me || me->proExpires <= world().now())
            return reply.result(false);
        me->proInvisibility = isTrue(args.value(0));
        reply.result(me->proInvisibility);
        pushToAll("onSetInvis", {me->id, me->proInvisibility});
    }
};
ZT_CHAT_SERVICE(OwnProfileCalls)

} // namespace standin
