#pragma once

// The chat server: RTMP application "kite7/<instance>". Identity comes from the session of
// the connection; every right is checked here.

#include "platform/rtmp/server.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace standin {

class ChatService;
class Standin;
class ListenerSet;
struct User;
struct Broadcast;
struct ChatMessage;

// One connection of a chat client, as the server and its services see it.
struct ChatClient
{
    QPointer<rtmp::ServerConnection> conn;
    QString id; // connection id
    QString userId; // empty for a guest
    QString guestId;
    QString sessionId;
    QString instance;
    QString mode;
    QString compUid;
    QSet<QString> rooms;
    qint64 connectedAt = 0;
    QString ownId() const { return userId.isEmpty() ? guestId : userId; }
};

// The chat server's core: connections, start-up and log-in pushes, presence, rooms, pushes
// and the control channel's part. The calls of the client are answered by the feature
// areas' services (chatservice.h), made from the list in standin/chat/services.cpp.
class ChatServer : public QObject
{
    Q_OBJECT

public:
    // Result codes of this server that the client does not name: a call that names another
    // user as its sender, and a chat-banned sender.
    static constexpr int kForgedIdentity = 40;
    static constexpr int kBanned = 41;
    static constexpr int kNoSuchRoom = 42;
    static constexpr int kRoomLocked = 43; // the room's owner lets only friends or invited users in
    static constexpr int kBlockedWriter = 44; // the PRO addressee's ignore level keeps the sender away

    using Client = ChatClient;

    explicit ChatServer(Standin& s, QObject* parent = nullptr);
    ~ChatServer() override;

    // Fails without listening when two services registered one call name.
    bool listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error);
    ListenerSet* listeners() { return m_listeners; }

    // One more service besides those of the list; its names are checked the same way.
    void addService(std::unique_ptr<ChatService> service);
    // Why the services cannot start (a name registered twice); empty when they can.
    QString setupError() const { return m_setupErrors.join("; "); }

    QJsonArray connectionsJson() const;
    // The control channel's call on a client; the reply is recorded under the call's seq.
    QList<qint64> callClient(const QString& user, const QString& connection, const QString& name,
                             const QVariantList& args, QString* error);
    // Ends a broadcast for everybody (the video server calls this when a camera stops).
    void endBroadcast(const QString& broadcastId);
    void reset();
    // A connect request routed here by its application name.
    void handleConnect(rtmp::ServerConnection* c);
    void dropConnections(); // drops every connection

private:
    friend class ChatService;
    using Handler = std::function<void(ChatClient&, const QVariantList&, const rtmp::Reply&)>;
    struct Registered
    {
        ChatService* service = nullptr;
        Handler handler;
    };
    void registerCall(ChatService* service, const QString& name, Handler handler);

    void onCall(const QString& connId, const QString& name, const QVariantList& args, const rtmp::Reply& reply);
    void onClosed(const QString& connId);

    void sendStartUp(Client& c);
    void sendLogIn(Client& c);
    void joinRoom(Client& c, const QString& roomId);
    void leaveRoom(Client& c, const QString& roomId);
    void syncLegionRoom(const QString& userId);
    void goOnline(Client& c);
    void goOffline(const QString& userId);
    void blockOtherLogins(const Client& c);
    QVariantMap roomObject(const QString& roomId) const;
    QStringList roomUserIds(const QString& roomId) const;
    QVariantMap initSettings() const;
    QVariantMap ownUserObject(const Client& c) const;
    bool isOnline(const QString& userId) const;
    bool isModerator(const QString& userId) const;
    bool forged(const Client& c, const QVariant& claimed) const;
    // Takes the coins and writes the money log's line; `what` is the line's event text.
    void chargeCoins(User& u, qint64 amount, const QString& what);

    void push(Client& c, const QString& name, const QVariantList& args);
    void pushToUser(const QString& userId, const QString& name, const QVariantList& args);
    void pushToRoom(const QString& roomId, const QString& name, const QVariantList& args);
    void pushToAll(const QString& name, const QVariantList& args, const QString& exceptConn = {});
    void roomLineSaid(const ChatMessage& m);

    Standin& m_s;
    ListenerSet* m_listeners = nullptr;
    QMap<QString, Client> m_clients; // by connection id
    std::vector<std::unique_ptr<ChatService>> m_services;
    QHash<QString, Registered> m_calls; // by call name
    QStringList m_setupErrors;
    int m_nextConn = 0;
    int m_nextGuest = 0;
};

} // namespace standin
