// Moderation calls: removing messages, bans bought by users or given by moderators, bail,
// camera bans, punishments, clearing the own room's chat and the list of banned users online.

#include "standin/chat/achievements.h"
#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace standin {

namespace {

// Ban kinds: base price and length in seconds.
struct BanKind
{
    // Coins before banPrice() applies the target's reputation and the other factors.
    qint64 price;
    // Added to whatever ban time the target still has to serve, not a replacement for it.
    int seconds;
};
const QMap<int, BanKind>& banKinds()
{
    // Built on the first call and shared afterwards. Callers test contains() first: value() for an
    // unknown kind would give a BanKind of zero price and zero seconds, a free ban of no length.
    // The kinds are not in order of length; kind 4 is the shortest with 120 s.
    static const QMap<int, BanKind> kinds = {{1, {250, 600}}, {2, {500, 1800}},   {3, {1500, 3600}},
                                             {4, {70, 120}},  {5, {7500, 86400}}, {6, {15000, 259200}}};
    return kinds;
}

// A sum that lands exactly on the limit still passes, as ban() refuses only what exceeds it. The
// LL keeps the product in 64 bits.
constexpr qint64 kMaxBanMs = 2LL * 86400 * 1000; // two days in all
constexpr qint64 kCameraBanPrice = 1000;
constexpr int kCameraBanSeconds = 3600;

} // namespace

// Each paid call makes all its checks first, then charges, then changes the world and pushes the
// news, so a refused call costs nothing and leaves no trace. The reply codes belong to the single
// call and must not be shared: success is 0 for removing and bail, 1 for ban() and 5 for
// penalty(), while 1 is a refusal elsewhere.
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
        handle("unban", &ModerationCalls::unban);
        handle("cameraban", &ModerationCalls::cameraban);
        handle("penalty", &ModerationCalls::penalty);
        handle("clearMyChat", &ModerationCalls::clearMyChat);
    }

private:
    // A message is addressed by its room and its time. Moderators may remove in any room, other
    // users only in the room that bears their own id.
    void removeMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString roomId = args.value(0).toString();
        const qint64 time = args.value(1).toLongLong();
        // The empty id is refused first; otherwise a session without a user that names an empty
        // room would count as that room's owner.
        if (c.userId.isEmpty() || (!isModerator(c.userId) && roomId != c.userId)) {
            reply.result(1);
            return;
        }
        World& w = world();
        const ChatMessage* m = w.findMessage(roomId, time);
        // Whispers are kept by the same addMessage() as room lines, so one can be found here. It
        // gets the same answer as a missing message, which does not reveal that it exists.
        if (!m || m->priv) {
            reply.result(2);
            return;
        }
        // Time, "u." the moderator, three characters and the text, "u." the author.
        const QString line = QString::number(w.now()) + "\tu." + c.userId + " - " + m->text + "\tu." + m->fromId;
        // Filed twice: in the log common to all removals and in the author's own.
        standin().addLogLine("remove_message", "remove_message", line);
        standin().addLogLine("remove_message", m->fromId, line);
        // Only now, since the log line above still needed the text and author that m points to.
        w.removeMessage(roomId, time);
        pushToRoom(roomId, "removeMessage", {roomId, QString::number(time), c.userId});
        reply.result(0);
    }

    // For moderators alone, and without a room: the time by itself selects the message, in
    // whichever rooms hold it.
    void removeShoutMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty() || !isModerator(c.userId)) {
            reply.result(1);
            return;
        }
        const qint64 time = args.value(0).toLongLong();
        bool found = false;
        World& w = world();
        // keys() hands over its own list, so removing messages does not disturb the loop. It does
        // not stop at the first hit, because several rooms may hold a line of that time.
        for (const auto& room : w.rooms().keys()) {
            if (w.removeMessage(room, time))
                found = true;
        }
        // With nothing removed, the clients are not told either.
        if (!found) {
            reply.result(2);
            return;
        }
        pushToAll("remall", {QString::number(time)});
        reply.result(0);
    }

    // The price rule of a chat ban, as the client shows it: the target's reputation, his
    // role, the buyer's role, the flag, the buyer's own room, PRO and the ban he serves,
    // then 10 % more (30 % during the double-coins event). 64-bit, held to a 32-bit count.
    qint64 banPrice(qint64 base, const User& buyer, const User& target, bool anonymous) const
    {
        const World& w = world();
        // A reputation of 60 pays the base price, 90 one and a half times as much. Example: kind 1
        // against reputation 90 gives 375; a buyer with a role halves it to 187, anonymity makes
        // it 561, and the closing 10 % gives 617.
        qint64 p = qint64(std::trunc(double(base) * double(target.reputation) / 60.0));
        const bool strong = target.moderator == 101 || target.moderator == 102;
        if (target.moderator == 102)
            p *= 12;
        else if (target.moderator == 101)
            p *= 7;
        else if (buyer.moderator != 0)
            p /= 2;
        if (anonymous)
            p *= 3;
        // The buyer's own room is the one named by his id. The division drops the remainder.
        if (!strong && roomUserIds(buyer.id).contains(target.id))
            p /= 7;
        if (target.proExpires > w.now())
            p *= 10;
        // Negative when no ban is running, so nothing is added then. Otherwise the surcharge grows
        // with the square of the minutes left: one hour adds 3600 / 600 = 6 coins, a whole day
        // 3456. It is added after the factors, so neither anonymity nor PRO multiplies it.
        const double left = double(target.chatBanUntil - w.now()) / 1000.0;
        if (left > 0) {
            const double m = left / 60.0;
            p += qint64(std::floor(m * m / 600.0));
        }
        // A negative reputation turns the product negative; without this floor chargeCoins() would
        // be handed a negative price.
        if (p < 0)
            return 0;
        const bool event = w.config().value("settings").toObject().value("doubleCoinsEvent").toBool();
        // Adding 0.5 before the floor rounds to the nearest coin.
        return qMin<qint64>(std::numeric_limits<int>::max(), qint64(std::floor(double(p) * (event ? 1.3 : 1.1) + 0.5)));
    }

    // A chat ban bought by the session's user. Bans of one target add up to two days at
    // most; one banner does not ban the same user twice while the ban lasts.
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
        // The sixth argument is held against the session's user before anything is looked up or
        // paid.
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
        // Both tests are needed: an administrator is known by his connection and may have no role
        // in his record.
        if (victim->moderator != 0 || isAdminId(victim->id)) {
            reply.result(6);
            return;
        }
        if (me->chatBanUntil > w.now()) {
            reply.result(7);
            return;
        }
        // An offline target gets the same code as an unknown one.
        if (!isOnline(target)) {
            reply.result(12);
            return;
        }
        // Read once, so that the time left, the limit and the new end are reckoned from the same
        // moment.
        const qint64 now = w.now();
        const bool banned = victim->chatBanUntil > now;
        if (banned && !anonymous && victim->chatBanBy == me->id) {
            reply.result(2);
            return;
        }
        const BanKind bk = banKinds().value(kind);
        // Example: with 23 hours left, kind 5 adds 24 and the 47 hours pass; with 25 hours left it
        // would make 49 and is refused with 10.
        const qint64 leftMs = banned ? victim->chatBanUntil - now : 0;
        if (leftMs + qint64(bk.seconds) * 1000 > kMaxBanMs) {
            reply.result(10);
            return;
        }
        // Must come before chatBanUntil is moved below, since the price counts the time left of
        // the old ban and not that of the new one.
        const qint64 total = banPrice(bk.price, *me, *victim, anonymous);
        if (me->money < total) {
            reply.result(3);
            return;
        }
        chargeCoins(*me, total, "{47} u." + victim->id);
        addAchievement(standin(), *me, "ban_money", total);
        // The new time starts where the running ban ends, or now if there is none.
        victim->chatBanUntil = now + leftMs + qint64(bk.seconds) * 1000;
        victim->chatBanBy = anonymous ? QString() : me->id;
        // Rounded up, so a started second counts as a whole one: 60001 ms become 61 s.
        const int leftSeconds = int((victim->chatBanUntil - now + 999) / 1000);
        // The banned user's client takes his whole time; the others add this ban's seconds.
        pushToAll("onBanUser", {victim->chatBanBy, victim->id, bk.seconds, roomId});
        pushToUser(victim->id, "updateBanTime", {leftSeconds, victim->chatBanBy});
        reply.result(1);
    }

    // Bail: the whole seconds left times 1.5, halved for a moderator freeing somebody else.
    // A ban given by staff cannot be bought off by the banned user himself.
    void unban(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        World& w = world();
        User* me = w.user(c.userId);
        User* freed = w.user(args.value(0).toString());
        const qint64 now = w.now();
        // A missing payer, an unknown target and a ban that has already run out share one code.
        if (!me || !freed || freed->chatBanUntil <= now) {
            reply.result(1);
            return;
        }
        const bool self = freed->id == me->id;
        if (self) {
            // It is the banner's role at this moment that counts, not the one he had when he gave
            // the ban.
            const User* banner = w.user(freed->chatBanBy);
            if (banner && banner->moderator != 0) {
                reply.result(3);
                return;
            }
        }
        // Started seconds are dropped. With 599.9 s left, 599 * 1.5 = 898.5 is rounded to 899, and
        // a moderator freeing another pays 449. Less than a second left costs nothing.
        const qint64 seconds = (freed->chatBanUntil - now) / 1000;
        qint64 price = qint64(std::floor(double(seconds) * 1.5 + 0.5));
        if (!self && me->moderator != 0)
            price /= 2;
        if (me->money < price) {
            reply.result(2);
            return;
        }
        chargeCoins(*me, price, self ? QString("{36}") : "{46} u." + freed->id);
        addAchievement(standin(), *me, "ban_out", price);
        // The end and the banner describe one ban and are cleared together.
        freed->chatBanUntil = 0;
        freed->chatBanBy.clear();
        // Every connection gets exactly one of two messages: those of the freed user hear who
        // paid, the rest hear both names.
        for (auto& other : clients()) {
            if (other.userId == freed->id)
                push(other, "unban", {me->id});
            else
                push(other, "unbanUser", {me->id, freed->id});
        }
        reply.result(0);
    }

    // A camera ban by an administrator, for coins: the target's broadcasts end.
    void cameraban(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        World& w = world();
        User* me = w.user(c.userId);
        User* target = w.user(args.value(0).toString());
        // The role is tested before the target, so others learn nothing about whether the id
        // exists.
        if (!me || !isAdminId(me->id)) {
            reply.result(3);
            return;
        }
        if (!target || target->id == me->id) {
            reply.result(2);
            return;
        }
        if (me->money < kCameraBanPrice) {
            reply.result(1);
            return;
        }
        chargeCoins(*me, kCameraBanPrice, "{45} u." + target->id);
        addAchievement(standin(), *me, "ban_money", kCameraBanPrice);
        // The ids are collected first, because endBroadcast() may change the very list this loop
        // walks.
        QStringList ended;
        for (const auto& b : w.broadcasts())
            if (b.ownerId == target->id)
                ended << b.id();
        for (const QString& id : ended)
            endBroadcast(id);
        pushToUser(target->id, "updateCameraBanTime", {kCameraBanSeconds, true, w.chatUserObject(*me, true)});
        reply.result(0);
    }

    // One of five punishments, ten times the price for a PRO target; the room hears a line
    // of type 6 with the fame it moves.
    void penalty(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        World& w = world();
        if (c.userId.isEmpty()) {
            reply.result(8);
            return;
        }
        User* me = w.user(c.userId);
        User* target = w.user(args.value(0).toString());
        const QString roomId = args.value(1).toString();
        const int code = args.value(2).toInt();
        // result() returns nothing, so it can be returned from a void handler to answer and leave
        // in one line.
        if (!me)
            return reply.result(8);
        if (!target || !isOnline(target->id))
            return reply.result(6);
        if (target->moderator != 0 || isAdminId(target->id))
            return reply.result(1);
        // Must stay ahead of the tables below, which are indexed with code - 1.
        if (code < 1 || code > 5)
            return reply.result(2);
        if (me->chatBanUntil > w.now())
            return reply.result(4);
        // The two tables run in parallel, and a new punishment needs an entry in both and a wider
        // range check. Code 3 costs 2000 and takes 50 fame; against a PRO target it costs 20000
        // but still takes 50.
        static const qint64 prices[] = {400, 800, 2000, 4000, 6000};
        static const qint64 fames[] = {10, 20, 50, 100, 150};
        const bool pro = target->proExpires > w.now();
        const qint64 price = prices[code - 1] * (pro ? 10 : 1);
        if (me->money < price)
            return reply.result(3);
        chargeCoins(*me, price, QString("{32} u.%1 %2").arg(target->id).arg(code));
        addAchievement(standin(), *me, "punish_money", price);
        const qint64 fame = fames[code - 1];
        // Fame stops at zero: 30 less 50 leaves 0.
        target->fame = qMax<qint64>(0, target->fame - fame);
        // Only a room the caller has joined gets the line. Elsewhere the punishment still takes
        // effect and is paid for, but no line is written.
        if (!roomId.isEmpty() && c.rooms.contains(roomId)) {
            w.ensureRoom(roomId);
            ChatMessage m;
            m.roomId = roomId;
            // Messages are found and removed by their time, so the line takes it from the same
            // source as ordinary ones in sendMessage().
            m.time = w.nextMessageTime();
            m.fromId = me->id;
            m.toId = target->id;
            m.msgType = 6;
            m.options = QVariantMap{{"penaltyType", code}, {"fame", -fame}};
            w.addMessage(m);
            pushToRoom(roomId, "addMessage", {roomId, m.toObject()});
        }
        reply.result(5);
    }

    // The user's room's chat is emptied for everybody in it.
    void clearMyChat(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty())
            return reply.result(8);
        // The user may have no room yet; the push and the reply of 0 follow all the same.
        if (Room* r = world().room(c.userId))
            r->history.clear();
        pushToRoom(c.userId, "clearChatHistory", {c.userId});
        reply.result(0);
    }

    // Goes by live connections: the user must be connected through the instance that bears his own
    // id. Both ban() and penalty() refuse offline targets as well, so somebody who is away is not
    // reached by either.
    bool isAdminId(const QString& userId) const
    {
        for (const auto& c : clients())
            if (c.userId == userId && c.instance == userId)
                return true;
        return false;
    }

    void getOnlineBanedUsers(ChatClient&, const QVariantList&, const rtmp::Reply& reply)
    {
        // One user may hold several connections, so the set keeps his id from being listed twice.
        // Connections without a known user are passed over.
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
