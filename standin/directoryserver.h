#pragma once

// The user directory: RTMP application "kite7_userloader/<instance>", answering batched
// "loadUsers" with directory records.

#include "platform/rtmp/server.h"
#include "standin/connections.h"

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

namespace standin {

class Standin;
class ListenerSet;

class DirectoryServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxIdsPerRequest = 1000;

    explicit DirectoryServer(Standin& s, QObject* parent = nullptr);
    ~DirectoryServer() override;

    bool listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error);
    ListenerSet* listeners() { return m_listeners; }

    // Every reply waits delayMs; the next dropCount requests get no reply at all.
    void setFaults(int delayMs, int dropCount);
    // Tells every client to drop its record of the user ("u").
    void pushUncache(const QString& userId);

    QJsonArray connectionsJson() const;
    QList<qint64> callClient(const QString& connection, const QString& name, const QVariantList& args, QString* error);
    void reset();
    // A connect request routed here by its application name.
    void handleConnect(rtmp::ServerConnection* c);
    void dropConnections();

private:
    void onCall(const QString& connId, const QString& name, const QVariantList& args, const rtmp::Reply& reply);
    void answer(const QString& connId, const QVariantList& ids, const QVariant& key);

    Standin& m_s;
    ListenerSet* m_listeners = nullptr;
    ConnectionMap m_clients;
    int m_nextConn = 0;
    int m_delayMs = 0;
    int m_drop = 0;
};

} // namespace standin
