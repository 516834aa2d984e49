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

namespace standin {

class Standin;
class ListenerSet;
struct User;
struct Broadcast;

class ChatServer : public QObject
{
    Q_OBJECT

public:
    // Result codes of this server that the client does not name: a call that names another
    // user as its sender, and a chat-banned sender.
    static constexpr int kForgedIdentity = 40;
    static constexpr int kBanned = 41;
    static constexpr int kNoSuchRoom = 42;

    explicit ChatServer(Standin& s, QObject* parent = nullptr);
    ~ChatServer() override;

    bool listen(const QSslConfiguration& tls, QString* error);
    ListenerSet* listeners() { return m_listeners; }

    struct Client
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
        qint64 lastSend = 0;
        qint64 connectedAt = 0;
        QString ownId() const { return userId.isEmpty() ? guestId : userId; }
    };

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
    using Handler = void (ChatServer::*)(Client&, const QVariantList&, const rtmp::Reply&);
    static const QHash<QString, Handler>& handlers();

    void onCall(const QString& connId, const QString& name, const QVariantList& args, const rtmp::Reply& reply);
    void onClosed(const QString& connId);

    void sendStartUp(Client& c);
    void sendLogIn(Client& c);
    void joinRoom(Client& c, const QString& roomId);
    void leaveRoom(Client& c, const QString& roomId);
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
    void chargeCoins(Client& c, User& u, qint64 amount, const QString& what);

    void push(Client& c, const QString& name, const QVariantList& args);
    void pushToUser(const QString& userId, const QString& name, const QVariantList& args);
    void pushToRoom(const QString& roomId, const QString& name, const QVariantList& args);
    void pushToAll(const QString& name, const QVariantList& args, const QString& exceptConn = {});

    // Calls of the client, one method each.
    void logInSession(Client&, const QVariantList&, const rtmp::Reply&);
    void logOut(Client&, const QVariantList&, const rtmp::Reply&);
    void checkBandwidth(Client&, const QVariantList&, const rtmp::Reply&);
    void sendMessage(Client&, const QVariantList&, const rtmp::Reply&);
    void removeMessage(Client&, const QVariantList&, const rtmp::Reply&);
    void removeShoutMessage(Client&, const QVariantList&, const rtmp::Reply&);
    void ban(Client&, const QVariantList&, const rtmp::Reply&);
    void publishBroadcast(Client&, const QVariantList&, const rtmp::Reply&);
    void needRemoveCamera(Client&, const QVariantList&, const rtmp::Reply&);
    void stopGame(Client&, const QVariantList&, const rtmp::Reply&);
    void needStopCamera(Client&, const QVariantList&, const rtmp::Reply&);
    void removeFriend(Client&, const QVariantList&, const rtmp::Reply&);
    void getRoundInfo(Client&, const QVariantList&, const rtmp::Reply&);
    void getLogSig(Client&, const QVariantList&, const rtmp::Reply&);
    void setChatCity(Client&, const QVariantList&, const rtmp::Reply&);
    void checkEffect(Client&, const QVariantList&, const rtmp::Reply&);
    void requesNesGamepad(Client&, const QVariantList&, const rtmp::Reply&);
    void askFriendship(Client&, const QVariantList&, const rtmp::Reply&);
    void getOnlineBanedUsers(Client&, const QVariantList&, const rtmp::Reply&);
    void updateNick(Client&, const QVariantList&, const rtmp::Reply&);

    Standin& m_s;
    ListenerSet* m_listeners = nullptr;
    QMap<QString, Client> m_clients; // by connection id
    int m_nextConn = 0;
    int m_nextGuest = 0;
};

} // namespace standin
