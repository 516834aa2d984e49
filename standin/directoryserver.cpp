/*
 * Answers lookups of user records over RTMP. handleConnect() admits a client under a fresh id,
 * onCall() logs and acknowledges its calls, and answer() delivers the records in a separate call
 * back to the client, not in the reply. Answers can be delayed, dropped or replaced for testing.
 * Since a connection is looked up by id at the moment of sending, an answer to a client that has
 * left goes nowhere.
 */
#include "standin/directoryserver.h"

#include "standin/api/tvservices.h"
#include "standin/api/tvshows.h"
#include "standin/connections.h"
#include "standin/listeners.h"
#include "standin/standin.h"

#include <QJsonObject>
#include <QTimer>

namespace standin {

DirectoryServer::DirectoryServer(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    m_listeners = new ListenerSet(
        "directory", [this](rtmp::ServerConnection* c) { handleConnect(c); }, this);
}

DirectoryServer::~DirectoryServer() = default;

bool DirectoryServer::listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error)
{
    return m_listeners->listen(tls, ports, error);
}

void DirectoryServer::setFaults(int delayMs, int dropCount)
{
    // Negative values become 0, which turns that fault off.
    m_delayMs = qMax(0, delayMs);
    m_drop = qMax(0, dropCount);
}

void DirectoryServer::handleConnect(rtmp::ServerConnection* c)
{
    // Recorded before the application check, so refused connections show in the log too.
    m_s.calls().record("directory", QString(), QString(), "connect", c->connectArgs());
    if (c->app() != "kite7_userloader") {
        c->reject({{"application", "unknown"}, {"description", "no such application"}});
        return;
    }
    // reset() leaves the counter alone, so a later connection does not take over an id already
    // seen in the log.
    const QString id = "d" + QString::number(++m_nextConn);
    c->setUserData(id);
    m_clients.insert(id, c);
    // The handlers and the map entry are in place before accept(), so the first call finds both.
    // They capture the id, not the connection pointer.
    connect(c, &rtmp::ServerConnection::callReceived, this,
            [this, id](const QString& name, const QVariantList& a, rtmp::Reply r) { onCall(id, name, a, r); });
    connect(c, &rtmp::ServerConnection::closed, this, [this, id] { m_clients.remove(id); });
    c->accept();
}

void DirectoryServer::onCall(const QString& connId, const QString& name, const QVariantList& args, const rtmp::Reply& reply)
{
    m_s.calls().record("directory", connId, QString(), name, args);
    if (name == "loadUsers") {
        // The empty result only acknowledges the request; the records or the error follow from
        // answer().
        reply.result();
        answer(connId, args.value(0).toList(), args.value(1));
    } else if (name == "uncacheUser") {
        reply.result();
    } else {
        reply.error({{"level", "error"}, {"code", "NetConnection.Call.Failed"}, {"description", "unknown method " + name}});
    }
}

void DirectoryServer::answer(const QString& connId, const QVariantList& ids, const QVariant& key)
{
    // Each dropped lookup uses up one count: with 2 set, two requests are acknowledged but get no
    // records, and the third is answered. A drop returns before takeReply(), so a forced reply
    // stays for a later request.
    if (m_drop > 0) {
        --m_drop;
        return;
    }
    QString method = "onLoadUsers";
    QVariantList args;
    // A forced reply goes ahead of the size limit. A map with a true "error" becomes
    // onErrorLoadUsers with just the key; anything else is sent in place of the users.
    if (auto forced = m_s.calls().takeReply("directory", "loadUsers")) {
        if (forced->toMap().value("error").toBool()) {
            method = "onErrorLoadUsers";
            args = {key};
        } else {
            args = {*forced, key};
        }
    } else if (ids.size() > kMaxIdsPerRequest) {
        method = "onErrorLoadUsers";
        args = {key};
    } else {
        QVariantMap users;
        // Unknown ids are left out without an error, and a repeated id yields one record because
        // the map is keyed by user id.
        for (const auto& v : ids) {
            const User* u = m_s.world().user(v.toString());
            if (!u)
                continue;
            QVariantMap record = m_s.world().directoryRecord(*u, m_s.contentBase());
            // Whether the user sells paid services and announces shows: what the chat's
            // services card and the time-table links look for.
            if (!TVServiceStore::of(m_s).servicesOf(u->id).isEmpty())
                record.insert("ps", 1);
            if (!TVShowStore::of(m_s).showsOf(u->id).isEmpty())
                record.insert("tt", 1);
            users.insert(u->id, record);
        }
        args = {users, key};
    }
    // Everything is captured by value, as a delayed send runs after this method's locals are gone.
    auto send = [this, connId, method, args] {
        const auto c = m_clients.value(connId);
        if (c)
            c->call(method, {}, args);
    };
    if (m_delayMs > 0)
        QTimer::singleShot(m_delayMs, this, send);
    else
        send();
}

void DirectoryServer::pushUncache(const QString& userId)
{
    for (const auto& c : m_clients) {
        if (c)
            c->call("u", {}, {userId});
    }
}

QJsonArray DirectoryServer::connectionsJson() const
{
    // The qualifier is needed because this member hides the free function of the same name.
    return standin::connectionsJson(m_clients, "directory", [](QJsonObject& o, const rtmp::ServerConnection* c) {
        o.insert("instance", c->instance());
    });
}

QList<qint64> DirectoryServer::callClient(const QString& connection, const QString& name, const QVariantList& args,
                                          QString* error)
{
    return callClients(m_s, m_clients, "directory", connection, name, args, error);
}

void DirectoryServer::reset()
{
    m_delayMs = 0;
    m_drop = 0;
    // A delayed answer still waiting on its timer finds its id gone from the map and is not sent.
    dropConnections();
}

void DirectoryServer::dropConnections() { closeConnections(m_clients); }

} // namespace standin
