// Paid chat extras: sticker packs, editing whispers and shouts, and shouts to every room.
// Paid packs are bought in positive amounts and used up by the messages that carry their
// stickers (MessageCalls asks spendStickers). An edit is taken only from the line's sender
// or a moderator.

#include "standin/chatservice.h"
#include "standin/world.h"

#include <QRegularExpression>

namespace standin {

namespace {
constexpr int kMaxText = 1000;
// Holds one purchase to 1000000 coins at the dearest price (100000 * 1000 / 100) and lets the
// amount fit an int.
constexpr int kMaxStickerAmount = 1000;
constexpr qint64 kShoutPrice = 200;
constexpr int kShoutReputation = 150;
constexpr qint64 kEditPrivatePrice = 10;
constexpr qint64 kEditShoutPrice = 100;

// The price of 100 stickers of each paid pack.
qint64 packPrice(const QString& pack)
{
    if (pack == "love")
        return 5000;
    if (pack == "black" || pack == "hlwn" || pack == "ny2015")
        return 100000;
    // 0 marks a pack that is not sold: buyStickers() refuses it and spendStickers() does not count
    // it.
    return 0;
}
} // namespace

// Checks every pack before taking from any, so a message that cannot be paid in full costs
// nothing. With 5 love and no black stickers, a text with three love and one black returns false,
// names black in *missing and leaves the 5 untouched. A text without paid stickers returns true.
bool spendStickers(User& u, const QString& text, QString* missing)
{
    // The captured pack ends at the first underscore, as its own characters include none:
    // |love_12| counts towards love.
    static const QRegularExpression stickerRe("\\|([a-z0-9]+)_[A-Za-z0-9_]+\\|");
    QMap<QString, int> wanted;
    for (auto it = stickerRe.globalMatch(text); it.hasNext();) {
        const QString pack = it.next().captured(1);
        if (packPrice(pack) > 0)
            ++wanted[pack];
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (u.stickers.value(it.key()).toInt() < it.value()) {
            if (missing)
                *missing = it.key();
            return false;
        }
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        u.stickers.insert(it.key(), u.stickers.value(it.key()).toInt() - it.value());
    return true;
}

// Each handler that charges makes its checks before chargeCoins(), as nothing here gives coins
// back, and every path answers the call once.
class ChatExtraCalls : public ChatService
{
public:
    explicit ChatExtraCalls(ChatServer& server)
        : ChatService(server, "chat extras")
    {
        handle("buyStickers", &ChatExtraCalls::buyStickers);
        handle("editPrivateMessage", &ChatExtraCalls::editPrivateMessage);
        handle("editAllChatMessage", &ChatExtraCalls::editAllChatMessage);
        handle("getAllMessagePrice", &ChatExtraCalls::getAllMessagePrice);
        handle("sendMessageAllChats", &ChatExtraCalls::sendMessageAllChats);
    }

private:
    // (amount, pack, recipient or null): the new count of the pack, -1 without the coins, -2
    // for a guest, -3 for anything else that is not a purchase.
    void buyStickers(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty())
            return reply.result(-2);
        qint64 wanted = 0;
        const bool whole = wholeNumber(args.value(0), &wanted);
        const QString pack = args.value(1).toString();
        const qint64 price = packPrice(pack);
        // The range is checked on the 64-bit value, before the narrowing to int below.
        if (!whole || wanted <= 0 || wanted > kMaxStickerAmount || price <= 0)
            return reply.result(-3);
        const int amount = int(wanted);
        User* me = world().user(c.userId);
        const QString toId = args.value(2).isNull() ? QString() : args.value(2).toString();
        User* to = toId.isEmpty() ? me : world().user(toId);
        if (!me || !to)
            return reply.result(-3);
        // One love sticker costs 5000 * 1 / 100 = 50 coins, 30 cost 1500. The prices are multiples
        // of 100, so the division loses nothing; a pack priced otherwise could be rounded down.
        const qint64 cost = price * amount / 100;
        if (me->money < cost)
            return reply.result(-1);
        chargeCoins(*me, cost, "stickers " + pack);
        const int count = to->stickers.value(pack).toInt() + amount;
        to->stickers.insert(pack, count);
        // For a gift the buyer pays and gets the recipient's new count as the answer; the
        // recipient learns of it from this push, which carries all his packs.
        if (to != me)
            pushToUser(to->id, "setStickers", {to->stickers});
        reply.result(count);
    }

    bool mayEdit(const ChatClient& c, const ChatMessage& m) const
    {
        // Both callers refuse an empty user id before they rely on this, so a guest is never
        // matched with a sender.
        return m.fromId == c.userId || isModerator(c.userId);
    }

    // (addressee's id, message time as text, new text): 0, or 1 when refused.
    void editPrivateMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString toId = args.value(0).toString();
        const qint64 time = args.value(1).toString().toLongLong();
        const QString text = cleanText(args.value(2).toString(), kMaxText);
        User* me = world().user(c.userId);
        if (c.userId.isEmpty() || !me || text.trimmed().isEmpty())
            return reply.result(1);
        ChatMessage* found = nullptr;
        for (const QString& roomId : world().rooms().keys()) {
            // The call names no room, so every room is searched. The time alone does not settle
            // it: the line must also be private and bear the given addressee, and the caller must
            // be allowed to edit it.
            ChatMessage* m = world().findMessage(roomId, time);
            if (m && m->priv && m->toId == toId && mayEdit(c, *m))
                found = m;
        }
        if (!found || me->money < kEditPrivatePrice)
            return reply.result(1);
        chargeCoins(*me, kEditPrivatePrice, "edit of a private message");
        found->text = text;
        // The caller may be a moderator and not the sender, so the push goes to the line's fromId
        // and not to the caller.
        pushToUser(found->fromId, "editMes", {QString::number(time), text, found->roomId});
        pushToUser(found->toId, "editMes", {QString::number(time), text, found->roomId});
        reply.result(0);
    }

    // (message time as text, new text): 0, or 1 when refused; every room's copy changes.
    void editAllChatMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const qint64 time = args.value(0).toString().toLongLong();
        const QString text = cleanText(args.value(1).toString(), kMaxText);
        User* me = world().user(c.userId);
        if (c.userId.isEmpty() || !me || text.trimmed().isEmpty())
            return reply.result(1);
        QList<ChatMessage*> copies;
        for (const QString& roomId : world().rooms().keys()) {
            ChatMessage* m = world().findMessage(roomId, time);
            // msgType 8 is what sendMessageAllChats() gives a shout; its copies share one time,
            // one in each room there was when it went out.
            if (m && m->msgType == 8)
                copies << m;
        }
        // The copies have one sender, so the first speaks for all; the empty test must come before
        // first().
        if (copies.isEmpty() || !mayEdit(c, *copies.first()) || me->money < kEditShoutPrice)
            return reply.result(1);
        chargeCoins(*me, kEditShoutPrice, "edit of a shout");
        for (ChatMessage* m : copies)
            m->text = text;
        // The null stands where a private edit sends its room: this edit holds for every room.
        pushToAll("editMes", {QString::number(time), text, QVariant()});
        reply.result(0);
    }

    void getAllMessagePrice(ChatClient&, const QVariantList&, const rtmp::Reply& reply) { reply.result(kShoutPrice); }

    // (shout object): 0 when it went out; 1 coins, 2 banned, 3 private, 4 reputation, 21 guest.
    void sendMessageAllChats(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QVariantMap msg = args.value(0).toMap();
        if (c.userId.isEmpty())
            return reply.result(21);
        if (forged(c, msg.value("fromId")))
            return reply.result(kForgedIdentity);
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(21);
        if (me->chatBanUntil > world().now())
            return reply.result(2);
        if (isTrue(msg.value("priv")))
            return reply.result(3);
        // Moderators are spared the reputation, not the price.
        if (me->reputation < kShoutReputation && !isModerator(me->id))
            return reply.result(4);
        if (me->money < kShoutPrice)
            return reply.result(1);
        const QString text = cleanText(msg.value("text").toString(), kMaxText);
        const QString toId = msg.value("toId").toString();
        if (text.trimmed().isEmpty() || (!toId.isEmpty() && !world().user(toId)))
            return reply.result(kNoSuchRoom);
        chargeCoins(*me, kShoutPrice, "{44}");
        ChatMessage shout;
        // Taken once for all copies: editAllChatMessage() finds them by this time, and a new one
        // for each room would split the shout.
        shout.time = world().nextMessageTime();
        shout.fromId = me->id;
        shout.toId = toId;
        shout.text = text;
        shout.msgType = 8;
        for (const QString& roomId : world().rooms().keys()) {
            ChatMessage copy = shout;
            copy.roomId = roomId;
            world().addMessage(copy);
        }
        // Built from shout and not from a copy, so no room has been set in it, and sent once to
        // all instead of once for each room.
        QVariantMap obj = shout.toObject();
        const QString lang = msg.value("lang").toString();
        // Another language is left out of the object; the shout still goes out.
        if (lang == "en" || lang == "ru")
            obj.insert("lang", lang);
        pushToAll("all", {obj});
        reply.result(0);
    }
};

ZT_CHAT_SERVICE(ChatExtraCalls)

} // namespace standin
