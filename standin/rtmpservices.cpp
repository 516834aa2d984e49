/*
 * Takes RTMP connects from the services' own listeners and from the shared one behind the mux, and
 * routes them by application name alone, whichever port a client came in by. Control actions work
 * on two levels: listeners are closed or set to refuse, while m_refusing turns a whole application
 * away in dispatch(). m_generation numbers the closings and refusals kept here, so a timed
 * reopening acts only if nothing newer has replaced it. start() must run before the mux can be
 * controlled; reset() opens the listeners first and then resets the services.
 */
#include "standin/rtmpservices.h"

#include "standin/chatserver.h"
#include "standin/directoryserver.h"
#include "standin/listeners.h"
#include "standin/mux.h"
#include "standin/ports.h"
#include "standin/rendezvous.h"
#include "standin/standin.h"
#include "standin/videoserver.h"

#include <QTimer>

namespace standin {

RtmpServices::RtmpServices(Standin& s)
    : m_s(s)
    , m_chat(std::make_unique<ChatServer>(s))
    , m_directory(std::make_unique<DirectoryServer>(s))
    , m_video(std::make_unique<VideoServer>(s))
    , m_rendezvous(std::make_unique<Rendezvous>(s))
{
    // All three sets get the same handler, so a chat client that connects to a video port still
    // reaches the chat server.
    for (ListenerSet* set : {m_chat->listeners(), m_directory->listeners(), m_video->listeners()})
        set->setHandler([this](rtmp::ServerConnection* c) { dispatch(c); });
}

// Defined here because the unique_ptr members need the complete service types to delete them.
RtmpServices::~RtmpServices() = default;

bool RtmpServices::start(const QSslConfiguration& tls, const QJsonObject& ports, QString* error)
{
    if (!m_chat->listen(tls, ports.value("chat").toObject(), error)
        || !m_directory->listen(tls, ports.value("directory").toObject(), error)
        || !m_video->listen(tls, ports.value("video").toObject(), error))
        return false;
    // The shared port first, so that the ports chosen for its own listeners cannot take the
    // one it is to have.
    m_mux = new MuxListener(tls, this);
    // A missing "mux" entry reads as 0. The shared port is bound to the loopback address only.
    if (!listenOnPort(quint16(ports.value("mux").toInt()),
                      [this](quint16 port) { return m_mux->listen(QHostAddress::LocalHost, port); })) {
        *error = "mux: " + m_mux->errorString();
        return false;
    }
    // It pipes into listeners of its own, so closing a service's port leaves it alone.
    m_shared = new ListenerSet(
        "mux", [this](rtmp::ServerConnection* c) { dispatch(c); }, this);
    if (!m_shared->listen(tls, {}, error))
        return false;
    // The inner listeners were given no ports, so the ones they got have to be read back before
    // the mux can be pointed at them.
    const QJsonObject inner = m_shared->ports();
    m_mux->setTargets(quint16(inner.value("tcp").toInt()), quint16(inner.value("tunnel").toInt()), m_s.httpPort());
    return true;
}

void RtmpServices::dispatch(rtmp::ServerConnection* c)
{
    // The values are the keys used in m_refusing and in the call records, so they must match the
    // service names controlListener() accepts.
    static const QMap<QString, QString> services = {
        {"kite7", "chat"}, {"kite7_userloader", "directory"}, {"live", "video"}, {"rtmfp", "rendezvous"}};
    const QString service = services.value(c->app());
    if (service.isEmpty()) {
        m_s.calls().record("rtmp", QString(), QString(), "connect", {c->app()});
        c->reject({{"application", "unknown"}, {"description", "no such application"}});
        return;
    }
    // Checked here and not in the listeners, so that a refused service is refused on the shared
    // port as well.
    if (m_refusing.contains(service)) {
        m_s.calls().record(service, QString(), QString(), "connect", {"<refused>"});
        c->reject({{"description", "the service refuses connections for a while"}});
        return;
    }
    // The table yields four names only, so the last branch is "video".
    if (service == "chat")
        m_chat->handleConnect(c);
    else if (service == "directory")
        m_directory->handleConnect(c);
    else if (service == "rendezvous")
        m_rendezvous->handleConnect(c);
    else
        m_video->handleConnect(c);
}

QJsonObject RtmpServices::ports() const
{
    // The mux reads as 0 until start() has created it. The rendezvous has no entry, as it owns no
    // listeners.
    return {{"chat", m_chat->listeners()->ports()},
            {"directory", m_directory->listeners()->ports()},
            {"video", m_video->listeners()->ports()},
            {"mux", m_mux ? int(m_mux->serverPort()) : 0}};
}

QJsonArray RtmpServices::connections(const QString& service) const
{
    QJsonArray all;
    auto add = [&all](const QJsonArray& a) {
        for (const auto& v : a)
            all.append(v);
    };
    if (service.isEmpty() || service == "chat")
        add(m_chat->connectionsJson());
    if (service.isEmpty() || service == "directory")
        add(m_directory->connectionsJson());
    if (service.isEmpty() || service == "video")
        add(m_video->connectionsJson());
    return all;
}

QList<qint64> RtmpServices::callClient(const QString& service, const QString& user, const QString& connection,
                                       const QString& name, const QVariantList& args, QString* error)
{
    if (service == "chat")
        return m_chat->callClient(user, connection, name, args, error);
    // An empty user or "*" singles nobody out and may pass; a specific user id cannot be resolved
    // by these two services.
    if (!user.isEmpty() && user != "*") {
        // The directory and the video server know connections, not users.
        *error = service + " clients are chosen by connection id";
        return {};
    }
    if (service == "directory")
        return m_directory->callClient(connection.isEmpty() ? QString("*") : connection, name, args, error);
    if (service == "video")
        return m_video->callClient(connection.isEmpty() ? QString("*") : connection, name, args, error);
    *error = "unknown service " + service;
    return {};
}

void RtmpServices::setDirectoryFaults(int delayMs, int dropCount) { m_directory->setFaults(delayMs, dropCount); }

bool RtmpServices::controlListener(const QString& name, const QString& action, int ms, QString* error)
{
    // Settled first, so that the branches below can take whatever is neither "open" nor "close" as
    // "refuse".
    if (action != "close" && action != "refuse" && action != "open") {
        *error = "unknown action " + action;
        return false;
    }
    if (name == "mux") {
        if (!m_mux)
            return false;
        const quint16 port = m_mux->serverPort();
        // Counts up for "open" too, which disarms a pending timer. Say a close for 5000 ms gets
        // generation 1 and a refusal 2 seconds later gets 2: when the first timer fires it finds 2
        // and does nothing.
        const int gen = ++m_generation;
        // Kept on the mux itself because m_generation is shared: compared with that counter
        // directly, an action on the chat service would cancel the mux's timer.
        m_mux->setProperty("zt_gen", gen);
        // Listens only if the mux is not listening, so ending a mere refusal leaves the open port
        // untouched.
        auto reopen = [this, port] {
            m_mux->setRefusing(false);
            if (!m_mux->isListening() && !m_mux->listen(QHostAddress::LocalHost, port))
                qWarning("zt-standin: mux: %s", qPrintable(m_mux->errorString()));
        };
        if (action == "open") {
            reopen();
            return true;
        }
        if (action == "close") {
            m_mux->close();
            m_chat->dropConnections();
            m_directory->dropConnections();
            m_video->dropConnections();
        } else {
            m_mux->setRefusing(true);
        }
        // With ms of 0 or less the state lasts until an "open" or a reset.
        if (ms > 0) {
            QTimer::singleShot(ms, this, [this, gen, reopen] {
                if (m_mux->property("zt_gen").toInt() == gen)
                    reopen();
            });
        }
        return true;
    }

    // The rendezvous has no ports of its own: it only refuses or drops its connects.
    if (name == "rendezvous") {
        if (action == "open") {
            m_refusing.remove(name);
            return true;
        }
        // Generations start at 1 and value() gives 0 for an absent name, so a timer that outlives
        // an "open" matches nothing and leaves a later refusal alone.
        const int gen = ++m_generation;
        m_refusing.insert(name, gen);
        if (action == "close")
            m_rendezvous->dropConnections();
        if (ms > 0) {
            QTimer::singleShot(ms, this, [this, name, gen] {
                if (m_refusing.value(name) == gen)
                    m_refusing.remove(name);
            });
        }
        return true;
    }

    // Splits at the first dot: "chat.tunnel_tls" gives "chat" and "tunnel_tls", while plain "chat"
    // leaves the transport empty and means the whole service.
    const QString service = name.section('.', 0, 0);
    const QString transport = name.section('.', 1);
    ListenerSet* set = service == "chat"        ? m_chat->listeners()
                       : service == "directory" ? m_directory->listeners()
                       : service == "video"     ? m_video->listeners()
                                                : nullptr;
    if (!set) {
        *error = "unknown listener " + name;
        return false;
    }
    // One transport only: m_refusing is not touched, so the application still answers on its other
    // ports and on the shared one.
    if (!transport.isEmpty())
        return set->control(transport, action, ms, error);

    // The whole service: its ports, its connections and its application everywhere.
    if (!set->control(QString(), action, ms, error))
        return false;
    if (action == "open") {
        m_refusing.remove(service);
        return true;
    }
    // Closing the service's own ports would not keep clients from coming in through the mux, so
    // the application is refused as well, for "close" and "refuse" alike.
    const int gen = ++m_generation;
    m_refusing.insert(service, gen);
    if (action == "close") {
        if (service == "chat")
            m_chat->dropConnections();
        else if (service == "directory")
            m_directory->dropConnections();
        else
            m_video->dropConnections();
    }
    // Lifts the application's refusal only; the ports were handed the same ms through
    // set->control().
    if (ms > 0) {
        QTimer::singleShot(ms, this, [this, service, gen] {
            if (m_refusing.value(service) == gen)
                m_refusing.remove(service);
        });
    }
    return true;
}

void RtmpServices::reset()
{
    // Also disarms the timers of earlier refusals, which no longer find their generation.
    m_refusing.clear();
    QString error;
    // A listener that cannot be opened is logged and the reset goes on with the rest.
    for (ListenerSet* set : {m_chat->listeners(), m_directory->listeners(), m_video->listeners()}) {
        if (!set->control(QString(), "open", 0, &error))
            qWarning("zt-standin: %s", qPrintable(error));
    }
    // Goes through controlListener() for the new generation, so a mux timer still pending from
    // before the reset gives up.
    if (m_mux)
        controlListener("mux", "open", 0, &error);
    m_chat->reset();
    m_directory->reset();
    m_video->reset();
    m_rendezvous->reset();
}

} // namespace standin
