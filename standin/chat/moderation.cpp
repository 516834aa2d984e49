// Moderation calls: removing messages, bans bought by users or given by moderators, and
// the list of banned users online.

#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QSet>

#include <cmath>

namespace standin {

namespace {

// Ban kinds: base price and length in seconds.
struct BanKind
{
    qint64 price;
    int seconds;
};
const QMap<int, BanKind>& banKinds()
{
    static const QMap<int, BanKind> kinds = {{1, {250, 600}}, {2, {500, 1800}},   {3, {1500, 3600}},
                                             {4, {70, 120}},  {5, {7500, 86400}}, {6, {15000, 259200}}};
    return kinds;
}

} // namespace

class ModerationCalls : public ChatService
{
public:
    explicit ModerationCalls(ChatServer& server)
        : ChatService(server, "moderation")
    {
        handle("removeMessage", &ModerationCalls::removeMessage);
        handle("removeShoutMessage", &ModerationCalls::removeShoutMessage);
        handle("ban", &ModerationCalls::ban);
        handle("getOnlineBanedUsers", &ModerationCalls::getOnlineBanedUsers);
    }

private:
    void removeMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString roomId = args.value(0).toString();
        const qint64 time = args.value(1).toLongLong();
        if (c.userId.isEmpty() || (!isModerator(c.userId) && roomId != c.userId)) {
            reply.result(1);
            return;
        }
        World& w = world();
        const ChatMessage* m = w.findMessage(roomId, time);
        if (!m || m->priv) {
            reply.result(2);
            return;
        }
        const User* me = w.user(c.userId);
        standin().addLogLine("remove_message", "remove_message",
                             QString("%1 removed in %2: %3").arg(me ? me->nick : c.userId, roomId, m->text));
        w.removeMessage(roomId, time);
        pushToRoom(roomId, "removeMessage", {roomId, QString::number(time), c.userId});
        reply.result(0);
    }

    void removeShoutMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty() || !isModerator(c.userId)) {
            reply.result(1);
            return;
        }
        const qint64 time = args.value(0).toLongLong();
        bool found = false;
        World& w = world();
        for (const auto& room : w.rooms().keys()) {
            if (w.removeMessage(room, time))
                found = true;
        }
        if (!found) {
            reply.result(2);
            return;
        }
        pushToAll("remall", {QString::number(time)});
        reply.result(0);
    }

    void ban(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        World& w = world();
        const QString target = args.value(0).toString();
        const int kind = args.value(1).toInt();
        const QString roomId = args.value(2).toString();
        const bool anonymous = isTrue(args.value(3));
        if (c.userId.isEmpty()) {
            reply.result(8);
            return;
        }
        if (forged(c, args.value(5))) {
            reply.result(kForgedIdentity);
            return;
        }
        User* me = w.user(c.userId);
        User* victim = w.user(target);
        if (!me || !banKinds().contains(kind)) {
            reply.result(4);
            return;
        }
        if (target == me->id) {
            reply.result(5);
            return;
        }
        if (!victim) {
            reply.result(12);
            return;
        }
        if (victim->moderator != 0) {
            reply.result(6);
            return;
        }
        if (me->chatBanUntil > w.now()) {
            reply.result(7);
            return;
        }
        if (!isOnline(target)) {
            reply.result(12);
            return;
        }
        if (victim->chatBanUntil > w.now()) {
            reply.result(2);
            return;
        }
        if (kind == 6 && me->moderator == 0) {
            reply.result(10);
            return;
        }
        const BanKind bk = banKinds().value(kind);
        double price = double(bk.price);
        if (me->moderator != 0)
            price /= 2;
        if (anonymous)
            price *= 3;
        const qint64 total = qint64(std::llround(price * 1.1));
        if (me->money < total) {
            reply.result(3);
            return;
        }
        chargeCoins(*me, total, "{47} u." + victim->id);
        victim->chatBanUntil = w.now() + qint64(bk.seconds) * 1000;
        victim->chatBanBy = anonymous ? QString() : me->id;
        pushToUser(victim->id, "updateBanTime", {bk.seconds, victim->chatBanBy});
        pushToAll("onBanUser", {victim->chatBanBy, victim->id, bk.seconds, roomId});
        reply.result(1);
    }

    void getOnlineBanedUsers(ChatClient&, const QVariantList&, const rtmp::Reply& reply)
    {
        QVariantList ids;
        QSet<QString> seen;
        const qint64 now = world().now();
        for (const auto& c : clients()) {
            const User* u = world().user(c.userId);
            if (u && u->chatBanUntil > now && !seen.contains(u->id)) {
                seen.insert(u->id);
                ids << u->id;
            }
        }
        reply.result(ids);
    }
};
ZT_CHAT_SERVICE(ModerationCalls)

} // namespace standin
