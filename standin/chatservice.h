#pragma once

// One feature area of the chat server: the calls of the client it answers, registered by
// name, and the server's shared facilities to answer them with.
//
//   // standin/chat/gifts.cpp
//   class GiftCalls : public ChatService
//   {
//   public:
//       explicit GiftCalls(ChatServer& server)
//           : ChatService(server, "gifts")
//       {
//           handle("sendPresent", &GiftCalls::sendPresent);
//       }
//
//   private:
//       void sendPresent(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
//       {
//           User* me = world().user(c.userId);
//           if (!me)
//               return reply.result(8);
//           if (forged(c, args.value(2)))
//               return reply.result(kForgedIdentity);
//           chargeCoins(*me, 50, "present");
//           pushToRoom(args.value(0).toString(), "addPresent", {args.value(1)});
//           reply.result(0);
//       }
//   };
//   ZT_CHAT_SERVICE(GiftCalls)
//
//   // standin/chat/services.cpp, one more line in the list:
//       X(GiftCalls)
//
// Calls: the server records every call, applies a forced reply (control verb "setReply")
// when one is set, and only then hands the call to the service that registered its name.
// A name nobody registered is answered with "_error". A name registered twice, by one
// service or by two, stops the stand-in at start-up with both owners named. Handlers run on
// the server's one thread in the order the client sent the calls; each answers through
// `reply` (now, or later from a timer or another client's call) and may push anything
// before or after.
//
// Clients: `ChatClient&` is the caller's record, owned by the server and valid for the
// call; keep its `id` (the connection id), never the reference, across calls. Identity is
// `userId` (empty for a guest) and comes from the session, never from the arguments:
// `forged()` tells whether an argument names somebody else as the sender.
//
// Life: the server makes every service once, before it listens, and destroys them with it.
// `clientClosed()` runs for every connection that ends (dropped by the control channel too),
// before the others are told; per-connection state goes there. `userCameOnline()` runs when a
// member's first connection has logged in. `reset()` runs on the control
// verb "reset" after every connection was dropped; a service with state of its own returns
// it to the demo world there.

#include "platform/rtmp/server.h"
#include "standin/chatserver.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace standin {

class CallLog;
class DirectoryServer;
class Standin;
class World;
struct User;

class ChatService
{
public:
    using Handler = std::function<void(ChatClient&, const QVariantList&, const rtmp::Reply&)>;

    static constexpr int kForgedIdentity = ChatServer::kForgedIdentity;
    static constexpr int kBanned = ChatServer::kBanned;
    static constexpr int kNoSuchRoom = ChatServer::kNoSuchRoom;
    static constexpr int kRoomLocked = ChatServer::kRoomLocked;

    // `area` names the service in start-up errors, e.g. "moderation".
    ChatService(ChatServer& server, const QString& area);
    virtual ~ChatService();
    ChatService(const ChatService&) = delete;
    ChatService& operator=(const ChatService&) = delete;

    QString area() const { return m_area; }

    virtual void reset() {}
    virtual void clientClosed(const ChatClient&) {}
    // A member's first connection is up (after its "logIn"); `previousLogin` is when the user
    // came online before, in ms.
    virtual void userCameOnline(ChatClient&, qint64 /*previousLogin*/) {}
    // A user's line said in a room (stored and pushed already), for the services that read
    // what is said (the room games).
    virtual void roomLine(const ChatMessage&) {}

    // Control characters and line breaks go; the rest of a user's text stays as typed, cut
    // to `max` characters.
    static QString cleanText(const QString& in, int max);
    // A flag as the client sends it: a non-empty text counts as true.
    static bool isTrue(const QVariant& v);
    // A count or a price as the client sends it: a number with no fraction, within +-2^53.
    // Texts and fractions are refused, where a plain conversion would round 1.5 to 2.
    static bool wholeNumber(const QVariant& v, qint64* out);

protected:
    // Registers the handler of one call name.
    void handle(const QString& name, Handler handler);
    template<class Service>
    void handle(const QString& name, void (Service::*method)(ChatClient&, const QVariantList&, const rtmp::Reply&))
    {
        auto* self = static_cast<Service*>(this);
        handle(name,
               [self, method](ChatClient& c, const QVariantList& a, const rtmp::Reply& r) { (self->*method)(c, a, r); });
    }

    Standin& standin() const;
    World& world() const;
    CallLog& calls() const;
    DirectoryServer* directory() const; // the user directory, to push "u" (uncache) to its clients

    // Every connected client by connection id (guests too).
    QMap<QString, ChatClient>& clients() const;
    ChatClient* client(const QString& connectionId) const;

    void push(ChatClient& c, const QString& name, const QVariantList& args) const;
    // Every connection of the user (or of the guest id).
    void pushToUser(const QString& userId, const QString& name, const QVariantList& args) const;
    void pushToRoom(const QString& roomId, const QString& name, const QVariantList& args) const;
    void pushToAll(const QString& name, const QVariantList& args, const QString& exceptConnection = {}) const;
    // The user's room and every connection of the user, each once.
    void pushToRoomAndOwner(const QString& ownerId, const QString& name, const QVariantList& args) const;
    // Hands a user's room line to every service's roomLine.
    void announceRoomLine(const ChatMessage& m) const;

    void joinRoom(ChatClient& c, const QString& roomId) const;
    void leaveRoom(ChatClient& c, const QString& roomId) const;
    // Every connection of the user is in the room of its legion ("l_" and the legion's id) and in no other.
    void syncLegionRoom(const QString& userId) const;
    QStringList roomUserIds(const QString& roomId) const;
    // The "logIn" push with the client's user, and the rooms it enters on its own.
    void sendLogIn(ChatClient& c) const;
    // Tells everybody the user went offline (when no connection of theirs is left).
    void goOffline(const QString& userId) const;

    bool isOnline(const QString& userId) const;
    bool isModerator(const QString& userId) const;
    // True when `claimed` (a "fromId"-like argument) is given and names somebody else.
    bool forged(const ChatClient& c, const QVariant& claimed) const;
    // Takes up to `amount` coins (never below 0), writes the money log and pushes "updateMoney".
    void chargeCoins(User& u, qint64 amount, const QString& what) const;
    // Ends a broadcast for everybody ("cameraOff").
    void endBroadcast(const QString& broadcastId) const;

private:
    ChatServer& m_server;
    QString m_area;
};

// Defines the factory that the list in standin/chat/services.cpp names.
#define ZT_CHAT_SERVICE(Service) \
    std::unique_ptr<ChatService> make##Service(ChatServer& server) { return std::make_unique<Service>(server); }

// Every feature area's service, in the order of the list.
std::vector<std::unique_ptr<ChatService>> makeChatServices(ChatServer& server);

} // namespace standin
