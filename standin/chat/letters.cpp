// Letters: "sendLetter" takes a letter from the connection's user for 20 coins. The server
// checks what the client checks before sending (the price, the addressee's block level) and
// what it cannot: the sender is the session's user, the length, and an edit only of the
// sender's own letter while it is unread. The letters live in the world, where the cloud API
// lists them.

#include "standin/chatservice.h"
#include "standin/world.h"

#include <QJsonArray>

namespace standin {

namespace {
constexpr qint64 kPrice = 20;
constexpr int kMaxLength = 10000;

// The codes the client names, and those of this server.
constexpr int kCannotPay = 1;
constexpr int kSent = 2;
constexpr int kBlocked = 44; // the addressee's block level shuts the sender out
constexpr int kBadLetter = 45; // no addressee, an empty or too long text, an edit not allowed

int fameLevel(const World& w, qint64 fame)
{
    const QJsonArray counts = w.config().value("fameTable").toArray();
    for (int i = 0; i < counts.size() && i < 14; ++i)
        if (counts.at(i).toDouble() > double(fame))
            return i + 1;
    return 14;
}
} // namespace

class LetterCalls : public ChatService
{
public:
    explicit LetterCalls(ChatServer& server)
        : ChatService(server, "letters")
    {
        handle("sendLetter", &LetterCalls::sendLetter);
    }

private:
    // (addressee id, text, session id, id of the letter edited or null)
    void sendLetter(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me || args.value(2).toString() != c.sessionId)
            return reply.result(ChatServer::kForgedIdentity);
        User* to = world().user(args.value(0).toString());
        const QString text = args.value(1).toString().trimmed();
        if (!to || to->id == me->id || text.isEmpty() || text.size() > kMaxLength)
            return reply.result(kBadLetter);
        const QString editId = args.value(3).toString();
        Letter* edited = nullptr;
        if (!editId.isEmpty()) {
            auto it = world().letters().find(editId);
            if (it == world().letters().end() || it->fromId != me->id || it->toId != to->id || it->readDate)
                return reply.result(kBadLetter);
            edited = &*it;
        }
        if (to->proExpires > world().now() && to->ignoreLevel >= fameLevel(world(), me->fame))
            return reply.result(kBlocked);
        if (me->money < kPrice)
            return reply.result(kCannotPay);
        QString id;
        if (edited) {
            edited->text = text;
            id = edited->id;
        } else {
            id = world().addLetter(me->id, to->id, text).id;
        }
        reply.result(kSent);
        chargeCoins(*me, kPrice, "{30} u." + to->id + ",");
        if (!edited) // an edited letter is still the one unread letter the addressee was told of
            pushToUser(to->id, "onReceivedLetter", {id});
    }
};
ZT_CHAT_SERVICE(LetterCalls)

} // namespace standin
