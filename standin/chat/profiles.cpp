// A user changed the profile (the upload is done): the rooms they sit in hear of it, so every
// other client there drops its copy of the record and loads it again.

#include "standin/chatservice.h"
#include "standin/directoryserver.h"

namespace standin {

class ProfileCalls : public ChatService
{
public:
    explicit ProfileCalls(ChatServer& server)
        : ChatService(server, "profiles")
    {
        handle("onChangeUserInfo", &ProfileCalls::onChangeUserInfo);
    }

private:
    // No arguments: the user is the session's, never one the call names.
    void onChangeUserInfo(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        reply.result();
        if (c.userId.isEmpty())
            return;
        const QString uid = c.userId;
        if (DirectoryServer* d = directory())
            d->pushUncache(uid);
        QSet<QString> rooms;
        for (const ChatClient& mine : clients()) {
            if (mine.userId == uid)
                rooms.unite(mine.rooms);
        }
        for (const QString& roomId : std::as_const(rooms)) {
            const int count = int(roomUserIds(roomId).size());
            for (ChatClient& other : clients()) {
                if (other.userId == uid || !other.rooms.contains(roomId))
                    continue;
                push(other, "onChangeUserInfo", {uid});
                push(other, "chatUserIn", {roomId, uid, count});
            }
        }
    }
};
ZT_CHAT_SERVICE(ProfileCalls)

} // namespace standin
