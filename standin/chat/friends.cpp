// Profile and friendship calls: asking for and ending a friendship, changing the nick.

#include "standin/chatservice.h"
#include "standin/directoryserver.h"
#include "standin/standin.h"

#include <QRegularExpression>

namespace standin {

namespace {

// Trimming comes before the cut, so outer spaces do not use up the 24 UTF-16 units. Text with no
// permitted character comes back empty, which updateNick takes as a refusal.
QString cleanNick(const QString& in)
{
    // The set is negated, so a match is a character to drop. Ё and ё are listed singly because
    // they lie outside the А to я range.
    static const QRegularExpression bad("[^\\x{3130}-\\x{318F}\\x{AC00}-\\x{D7AF}\\x{4E00}-\\x{9FFF}\\x{3200}-\\x{32FF}a-zA-Z"
                                        "\\x{0410}-\\x{044F}\\x{0401}\\x{0451}0-9@\\-/&!?.,\";:()\\[\\]{}$#%=+<>*| ]");
    QString n = in;
    n.remove(bad);
    return n.trimmed().left(24);
}

} // namespace

class FriendCalls : public ChatService
{
public:
    explicit FriendCalls(ChatServer& server)
        : ChatService(server, "profiles")
    {
        handle("askFriendship", &FriendCalls::askFriendship);
        handle("removeFriend", &FriendCalls::removeFriend);
        handle("updateNick", &FriendCalls::updateNick);
    }

private:
    void askFriendship(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        // Answered before the checks, so the caller gets the same empty result whether or not the
        // request is recorded.
        reply.result();
        const User* me = world().user(c.userId);
        User* other = world().user(args.value(0).toString());
        if (!me || !other || other->id == me->id)
            return;
        // The nick shown is the session user's, whatever the call says.
        if (!other->friendRequests.contains(me->id))
            other->friendRequests << me->id;
        // Outside the duplicate check: asking twice leaves one entry in friendRequests but
        // notifies the other user both times.
        pushToUser(other->id, "onAskFriendship", {me->zid, me->id, me->nick});
    }

    void removeFriend(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        User* other = world().user(args.value(0).toString());
        if (!me || !other) {
            reply.result(0);
            return;
        }
        // Each record holds its own side of a friendship, so both are cleared. For users who were
        // not friends this changes nothing, yet the push and the 1 still follow.
        me->friends.removeAll(other->id);
        other->friends.removeAll(me->id);
        pushToUser(other->id, "removeFriend", {me->id});
        reply.result(1);
    }

    void updateNick(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        User* me = world().user(c.userId);
        const QString nick = cleanNick(args.value(0).toString());
        // The comparison uses the cleaned nick, so adding only outer spaces to the current one
        // announces nothing.
        if (!me || nick.isEmpty() || nick == me->nick)
            return;
        me->nick = nick;
        pushToAll("onChangeNick", {me->id, nick});
        if (auto* d = directory())
            d->pushUncache(me->id);
    }
};
ZT_CHAT_SERVICE(FriendCalls)

} // namespace standin
