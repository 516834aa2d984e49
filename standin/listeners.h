#pragma once

// The four listeners of one RTMP service (TCP, TLS, HTTP tunnel, tunnel over HTTPS), each
// its own rtmp::Server so that the control channel can close or refuse one at a time.

#include "platform/rtmp/server.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>

namespace standin {

class ListenerSet : public QObject
{
    Q_OBJECT

public:
    using ConnectHandler = std::function<void(rtmp::ServerConnection*)>;

    ListenerSet(const QString& service, ConnectHandler onConnect, QObject* parent = nullptr);

    void setHandler(ConnectHandler h) { m_onConnect = std::move(h); }
    // ports: transport name -> the port to listen on (absent: the system chooses).
    bool listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error);
    QJsonObject ports() const; // transport name -> port
    QList<rtmp::ServerConnection*> connections() const;
    // transport: "tcp", "tls", "tunnel", "tunnel_tls", or empty for all.
    bool control(const QString& transport, const QString& action, int ms, QString* error);
    void closeAll();

    static QString transportOf(const rtmp::ServerConnection* c);

private:
    struct Listener
    {
        rtmp::Server* server = nullptr;
        quint16 port = 0;
        bool open = false;
        bool refusing = false;
        int generation = 0; // a timed re-open only applies to the action that armed it
    };
    bool open(const QString& transport, Listener& l, QString* error);

    QString m_service;
    ConnectHandler m_onConnect;
    QSslConfiguration m_tls;
    QMap<QString, Listener> m_listeners;
};

} // namespace standin
