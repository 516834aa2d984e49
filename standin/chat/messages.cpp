// Chat calls: messages in rooms and whispers with their prices, the city room, and the
// signature that lets the message log show a page.

#include "standin/chatservice.h"
#include "standin/directoryserver.h"
#include "standin/standin.h"

#include <QRegularExpression>

#include <QJsonArray>

namespace standin {

// Takes the paid stickers a text carries from the user's counts (chatextras.cpp); false, with
// the pack short of stickers, when he has too few of them.
bool spendStickers(User& u, const QString& text, QString* missing);

namespace {
constexpr qint64 kPrivatePrice = 10;
constexpr qint64 kPaidGeneralPrice = 300;
constexpr int kPaidGeneralReputation = 60;
constexpr int kMaxText = 1000;
constexpr int kNoStickers = 27;

// The fame level of a fame count by the world's fame table (1 to 14).
int fameLevelOf(const World& w, qint64 fame)
{
    const QJsonArray counts = w.config().value("fameTable").toArray();
    for (int i = 0; i < counts.size() && i < 14; ++i)
        if (counts.at(i).toDouble() > double(fame))
            return i + 1;
    return 14;
}
} // namespace

class MessageCalls : public ChatService
{
public:
    explicit MessageCalls(ChatServer& server)
        : ChatService(server, "chat")
    {
        handle("sendMessage", &MessageCalls::sendMessage);
        handle("setChatCity", &MessageCalls::setChatCity);
        handle("getLogSig", &MessageCalls::getLogSig);
    }

private:
    void sendMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        World& w = world();
        const QString roomId = args.value(0).toString();
        const QVariantMap msg = args.value(1).toMap();
        const QVariant key = args.value(2);
        if (c.userId.isEmpty()) {
            reply.result(21);
            return;
        }
        if (forged(c, msg.value("fromId"))) {
            reply.result(kForgedIdentity);
            return;
        }
        User* me = w.user(c.userId);
        if (!me) {
            reply.result(21);
            return;
        }
        if (me->chatBanUntil > w.now()) {
            reply.result(kBanned);
            return;
        }
        static const QRegularExpression roomRe("^(GEN[A-Za-z_]*|r_[0-9]{1,12}|l_[a-z0-9]{32}|[a-z0-9]{32}|empty)\\z");
        if (!roomRe.match(roomId).hasMatch()) {
            reply.result(kNoSuchRoom);
            return;
        }
        // A user's locked room takes lines only from those its owner lets in.
        if (!w.mayEnterRoom(me->id, roomId, isModerator(me->id))) {
            reply.result(kRoomLocked);
            return;
        }
        const QString text = cleanText(msg.value("text").toString(), kMaxText);
        const QString toId = msg.value("toId").toString();
        const bool priv = !toId.isEmpty() && isTrue(msg.value("priv"));
        if (!toId.isEmpty() && !w.user(toId) && !World::isGuestId(toId)) {
            reply.result(26);
            return;
        }
        if (priv && !isOnline(toId)) {
            reply.result(26);
            return;
        }
        if (const User* to = w.user(toId); to && to->proExpires > w.now() && to->ignoreLevel >= fameLevelOf(w, me->fame)) {
            reply.result(ChatServer::kBlockedWriter);
            return;
        }

        // Prices: a whisper costs 10; the general room is paid for newcomers on the main
        // instances; a message inside the send delay (the user's, whatever connection sent the
        // last one) costs twice the seconds left, a whisper too.
        qint64 price = 0;
        if (priv)
            price = kPrivatePrice;
        else if (roomId.contains("GEN") && me->reputation < kPaidGeneralReputation && c.instance.size() < 10)
            price = kPaidGeneralPrice;
        const bool general = !priv && roomId.contains("GEN");
        const int delay = w.config().value("settings").toObject().value(general ? "delayGeneral" : "delayPrivate").toInt(general ? 20 : 5);
        const qint64 left = me->lastSend + qint64(delay) * 1000 - w.now();
        if (left > 0)
            price += 2 * ((left + 999) / 1000);
        if (me->money < price) {
            reply.result(1);
            return;
        }
        QString missingPack;
        if (!spendStickers(*me, text, &missingPack)) {
            push(c, "ShowNoStickers", {missingPack});
            reply.result(kNoStickers);
            return;
        }
        if (text.contains('|'))
            push(c, "setStickers", {me->stickers});
        chargeCoins(*me, price, priv ? "{30} u." + toId + "," : QString("{30}"));

        // Joined before the line is stored, so that the room's history does not bring the
        // line a second time after its push. A user's room: its owner hears what is said there.
        if (!c.rooms.contains(roomId) && !priv)
            joinRoom(c, roomId);
        if (!priv && World::isUserId(roomId)) {
            for (auto& other : clients()) {
                if (other.userId == roomId && !other.rooms.contains(roomId))
                    joinRoom(other, roomId);
            }
        }
        ChatMessage m;
        m.roomId = roomId;
        m.time = w.nextMessageTime();
        m.fromId = me->id;
        m.toId = toId;
        m.text = text;
        m.priv = priv;
        // While an enchantment is in force, the sender's lines carry it.
        if (!me->effectType.isEmpty() && me->effectUntil > w.now())
            m.effect = QVariantMap{{"type", me->effectType}, {"from", me->effectFrom}};
        w.addMessage(m);
        me->lastSend = w.now();

        const QVariantMap obj = m.toObject();
        if (priv) {
            // The log's own layout: ">" marks what the log's user sent.
            const QString tail = "\t" + QString::number(m.time) + "\t" + text;
            standin().addLogLine("privs", me->id, ">" + toId + tail);
            standin().addLogLine("privs", toId, me->id + tail);
            pushToUser(toId, "addMessage", {roomId, obj});
            pushToUser(me->id, "addMessage", {roomId, obj});
        } else {
            pushToRoom(roomId, "addMessage", {roomId, obj});
        }
        reply.result(QVariantMap{{"key", key}, {"time", m.time}});
        if (!priv)
            announceRoomLine(m);
    }

    void setChatCity(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        User* me = world().user(c.userId);
        const int city = args.value(0).toInt();
        if (!me || city <= 0)
            return;
        if (me->city != city) {
            const QString old = "r_" + QString::number(me->city);
            me->city = city;
            for (auto& other : clients()) {
                if (other.userId == me->id) {
                    leaveRoom(other, old);
                    joinRoom(other, "r_" + QString::number(city));
                }
            }
            if (auto* d = directory())
                d->pushUncache(me->id);
        } else {
            joinRoom(c, "r_" + QString::number(city));
        }
    }

    void getLogSig(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString id = args.value(0).toString();
        const QString type = args.value(1).toString();
        // The money log and the private messages are one's own or a moderator's request;
        // removed messages are for moderators.
        const bool moderator = isModerator(c.userId);
        const bool allowed = !c.userId.isEmpty()
                             && ((type == "logs" && (id == c.userId || moderator))
                                 || (type == "privs" && (id == c.userId || moderator) && World::isUserId(id))
                                 || (type == "remove_message" && moderator));
        if (!allowed) {
            reply.result(false);
            return;
        }
        const QString app = "zt";
        reply.result(QVariantMap{{"app", app},
                                 {"id", id},
                                 {"type", type},
                                 {"uid", c.userId},
                                 {"secret", standin().logSecret(app, id, type, c.userId)},
                                 {"history", QVariantList{}}});
    }
};
ZT_CHAT_SERVICE(MessageCalls)

} // namespace standin
