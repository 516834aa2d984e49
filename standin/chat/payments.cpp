// Coins and PRO: the platform's short id of a user, and PRO bought for coins. The price of a
// term is the server's: the client's buttons only show it. Only the connection's own user
// pays, and only for the terms on offer.

#include "standin/chatservice.h"
#include "standin/world.h"

namespace standin {

namespace {
constexpr qint64 kDayMs = 86400000;

// The coins a PRO term costs; 0 for a term not on offer.
qint64 proPrice(int days)
{
    switch (days) {
    case 1:
        return 40000;
    case 30:
        return 400000;
    case 365:
        return 2500000;
    default:
        return 0;
    }
}
} // namespace

class PaymentCalls : public ChatService
{
public:
    explicit PaymentCalls(ChatServer& server)
        : ChatService(server, "payments")
    {
        handle("getShortId", &PaymentCalls::getShortId);
        handle("enable_pro", &PaymentCalls::enablePro);
    }

private:
    // (user id): the user's short id at the platform (its numeric platform id); 0 for an id
    // nobody has, or a user without a numeric one.
    void getShortId(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* u = world().user(args.value(0).toString());
        bool number = false;
        const qint64 shortId = u ? u->zid.toLongLong(&number) : 0;
        reply.result(number && shortId > 0 ? double(shortId) : 0.0);
    }

    // (session id, days): 1 when bought, then "onEnablePro" (end, cost) and "updateMoney";
    // 0 for a guest, a term not on offer or too few coins. A running PRO is extended from its
    // end, an ended one from now.
    void enablePro(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        bool whole = false;
        const int days = args.value(1).toInt(&whole);
        const qint64 price = whole ? proPrice(days) : 0;
        if (!me || price == 0 || me->money < price)
            return reply.result(0);
        const qint64 now = world().now();
        me->proExpires = qMax(now, me->proExpires) + qint64(days) * kDayMs;
        reply.result(1);
        pushToUser(me->id, "onEnablePro", {double(me->proExpires), double(price)});
        chargeCoins(*me, price, "{94}");
    }
};
ZT_CHAT_SERVICE(PaymentCalls)

} // namespace standin
