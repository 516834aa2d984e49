/*
 * Runs one RTMP server per transport and lets a caller close, refuse or reopen them while the
 * process runs. listen() fills m_listeners and has to come first, since control() accepts just the
 * transports found there. Both go through open(), which creates a server once and remembers the
 * port it got, so a listener comes back on the same number. A new connection is checked against
 * the refusing flag before it reaches the handler.
 */
#include "standin/listeners.h"

#include "standin/ports.h"

#include <QTimer>

namespace standin {

ListenerSet::ListenerSet(const QString& service, ConnectHandler onConnect, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_onConnect(std::move(onConnect))
{}

QString ListenerSet::transportOf(const rtmp::ServerConnection* c)
{
    if (c->isTunnel())
        return c->isTls() ? "tunnel_tls" : "tunnel";
    return c->isTls() ? "tls" : "tcp";
}

// An open listener is left as it is. l.port and l.open change only after listening succeeds, so a
// failed attempt can be repeated with the same port.
bool ListenerSet::open(const QString& transport, Listener& l, QString* error)
{
    if (l.open)
        return true;
    if (!l.server) {
        l.server = new rtmp::Server(this);
        // Connected once, when the server is created, so reopening doesn't make the handler run
        // twice. The flag is looked up by name at each request, so a later control() takes effect
        // at once.
        connect(l.server, &rtmp::Server::connectRequested, this, [this, transport](rtmp::ServerConnection* c) {
            if (m_listeners.value(transport).refusing) {
                c->reject({{"description", "the service refuses connections for a while"}});
                return;
            }
            m_onConnect(c);
        });
    }
    rtmp::Server* server = l.server;
    const bool ok = listenOnPort(l.port, [&](quint16 port) {
        if (transport == "tcp")
            return server->listenTcp(QHostAddress::LocalHost, port);
        if (transport == "tls")
            return server->listenTls(QHostAddress::LocalHost, port, m_tls);
        if (transport == "tunnel")
            return server->listenTunnel(QHostAddress::LocalHost, port);
        return server->listenTunnel(QHostAddress::LocalHost, port, m_tls);
    });
    if (!ok) {
        *error = m_service + "." + transport + ": " + l.server->errorString();
        return false;
    }
    // If port 0 was asked for, the real number is known only now; storing it makes the next open()
    // ask for that one.
    if (transport == "tcp")
        l.port = l.server->tcpPort();
    else if (transport == "tls")
        l.port = l.server->tlsPort();
    else
        l.port = l.server->tunnelPort();
    l.open = true;
    return true;
}

bool ListenerSet::listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error)
{
    m_tls = tls;
    for (const QString t : {"tcp", "tls", "tunnel", "tunnel_tls"}) {
        // A missing name reads as 0, which leaves the choice to listenOnPort(). A failure ends the
        // loop but leaves the listeners opened before it running.
        m_listeners[t].port = quint16(ports.value(t).toInt());
        if (!open(t, m_listeners[t], error))
            return false;
    }
    return true;
}

QJsonObject ListenerSet::ports() const
{
    QJsonObject o;
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        o.insert(it.key(), it->port);
    return o;
}

QList<rtmp::ServerConnection*> ListenerSet::connections() const
{
    QList<rtmp::ServerConnection*> all;
    for (const auto& l : m_listeners) {
        if (l.server)
            all += l.server->connections();
    }
    return all;
}

bool ListenerSet::control(const QString& transport, const QString& action, int ms, QString* error)
{
    QStringList targets;
    if (transport.isEmpty())
        targets = m_listeners.keys();
    else if (m_listeners.contains(transport))
        targets << transport;
    else {
        *error = "no listener " + m_service + "." + transport;
        return false;
    }
    if (action != "close" && action != "refuse" && action != "open") {
        *error = "unknown action " + action;
        return false;
    }
    for (const auto& t : targets) {
        Listener& l = m_listeners[t];
        // Outdates the timers armed earlier. If a close for 500 ms stored generation 1 and an open
        // follows after 200 ms, the timer finds 2 != 1 and does nothing.
        const int gen = ++l.generation;
        if (action == "close") {
            l.refusing = false;
            if (l.open) {
                l.server->close();
                l.open = false;
            }
        } else if (action == "refuse") {
            l.refusing = true;
        } else {
            l.refusing = false;
            if (!open(t, l, error))
                return false;
        }
        // With ms at 0 or below no timer is armed, and the state lasts until another action.
        if (action != "open" && ms > 0) {
            QTimer::singleShot(ms, this, [this, t, gen] {
                Listener& l = m_listeners[t];
                if (l.generation != gen)
                    return;
                l.refusing = false;
                QString e;
                if (!open(t, l, &e))
                    qWarning("zt-standin: %s", qPrintable(e));
            });
        }
    }
    return true;
}

void ListenerSet::closeAll()
{
    for (auto& l : m_listeners) {
        if (l.server && l.open)
            l.server->close();
        l.open = false;
    }
}

} // namespace standin
