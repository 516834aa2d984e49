// Session calls: logging in and out on an open connection, the bandwidth probe, and the
// tests' barrier.

#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QPointer>

namespace standin {

// Switches an open connection from one identity to another without reconnecting, and answers two
// probes. Logging in resolves a session id to a user, takes the connection out of its rooms and
// rebinds it; logging out drops the session and leaves the connection with no user. Either change
// ends in sendLogIn, once the connection's fields are settled. The handlers reply before they push
// anything.
class SessionCalls : public ChatService
{
public:
    explicit SessionCalls(ChatServer& server)
        : ChatService(server, "session")
    {
        handle("logInSession", &SessionCalls::logInSession);
        handle("logOut", &SessionCalls::logOut);
        handle("checkBandwidth", &SessionCalls::checkBandwidth);
        handle("ping", &SessionCalls::ping);
    }

private:
    void logInSession(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString sid = args.value(0).toString();
        User* u = world().userBySession(sid);
        reply.result(u != nullptr);
        if (!u) {
            push(c, "onLogIn", {1});
            return;
        }
        // A blocked user's session has already been answered with true; the ban comes as a push,
        // and the connection keeps the identity it had.
        if (u->blocked) {
            push(c, "banClient", {});
            return;
        }
        // Logging in again as the same user changes nothing, so he stays in his rooms.
        if (c.userId == u->id)
            return;
        for (const auto& room : c.rooms)
            pushToRoom(room, "chatUserOut", {room, c.ownId(), 0});
        c.rooms.clear();
        c.userId = u->id;
        c.sessionId = sid;
        sendLogIn(c);
    }

    void logOut(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        reply.result(true);
        if (c.userId.isEmpty())
            return;
        // A copy, because c.userId is cleared before goOffline needs it.
        const QString userId = c.userId;
        world().dropSession(c.sessionId);
        for (const auto& room : c.rooms)
            pushToRoom(room, "chatUserOut", {room, userId, 0});
        c.rooms.clear();
        c.userId.clear();
        c.sessionId.clear();
        // Asked only after this connection gave up its id, so just the user's other connections
        // can keep him online.
        if (!isOnline(userId))
            goOffline(userId);
        sendLogIn(c);
    }

    void checkBandwidth(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        reply.result();
        if (!c.conn)
            return;
        // The answer may arrive after the connection is gone; the guarded pointer is then null.
        QPointer<rtmp::ServerConnection> conn = c.conn;
        const qint64 started = world().now();
        World* w = &world();
        conn->call(
            "onBWCheck",
            [conn, started, w](const QVariant&) {
            if (!conn)
                return;
            // An answer within the same millisecond gives 0, which is raised to 1.
            const qint64 latency = qMax<qint64>(1, w->now() - started);
            conn->call("onBWDone", {}, {10000, 1250, latency, latency});
            },
            {});
    }

    // Calls are handled in order on one thread, so this answer proves every earlier call of
    // the connection was handled and whatever it pushed to anybody was sent first.
    void ping(ChatClient&, const QVariantList&, const rtmp::Reply& reply) { reply.result(true); }
};
ZT_CHAT_SERVICE(SessionCalls)

} // namespace standin
