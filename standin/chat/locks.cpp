// Room locks: the owner sets who may enter his room; everybody hears the new mode, and
// those the lock now keeps out leave the room's chat and are told.

#include "standin/chatservice.h"
#include "standin/standin.h"

namespace standin {

class LockCalls : public ChatService
{
public:
    explicit LockCalls(ChatServer& server)
        : ChatService(server, "locks")
    {
        handle("setLock", &LockCalls::setLock);
    }

private:
    // The reply is the owner's invitation list ({id: true}); a mode outside 0 to 2 is
    // refused with false and changes nothing.
    void setLock(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        World& w = world();
        User* me = w.user(c.userId);
        qint64 lock = -1;
        if (!me || !wholeNumber(args.value(0), &lock) || lock < 0 || lock > 2) {
            reply.result(false);
            return;
        }
        me->lock = int(lock);
        QVariantMap invites;
        for (const QString& id : std::as_const(me->invites))
            invites.insert(id, true);
        reply.result(invites);
        pushToAll("onLockRoom", {me->id, me->lock});
        const QVariantMap owner = w.chatUserObject(*me, true);
        for (auto& other : clients()) {
            if (!other.rooms.contains(me->id) || w.mayEnterRoom(other.userId, me->id, isModerator(other.userId)))
                continue;
            leaveRoom(other, me->id);
            push(other, "onDisallowEnterRoom", {owner});
        }
    }
};
ZT_CHAT_SERVICE(LockCalls)

} // namespace standin
