/*
 * Accepts RTMP clients over TCP, TLS and the HTTP tunnel, answers their commands and relays
 * published streams to players of the same name. adopt() turns a transport into a ServerConnection
 * with a Session, whose signals drive onCommand(); that emits request signals, and the handler
 * answers with accept() or reject(), at once or later. Streams send through their connection's
 * session, which is null once end() has run. Relay is such a handler and works through the public
 * stream interface alone. Handlers may delete the emitting objects, hence the QPointer guards and
 * the copies of containers before loops.
 */
#include "platform/rtmp/server.h"

#include <QMetaMethod>
#include <QSet>
#include <QTcpSocket>

#include "platform/rtmp/session.h"
#include "platform/rtmp/tunnel.h"

namespace rtmp {

namespace {
const QString kStatus = QStringLiteral("status");
const QString kError = QStringLiteral("error");

// Error details are taken from the first argument; when that is not a map or is empty, the command
// object stands in.
QVariantMap resultInfo(const QVariant& object, const QVariantList& args)
{
    QVariantMap m = args.value(0).toMap();
    return m.isEmpty() ? object.toMap() : m;
}
} // namespace

// ---------------------------------------------------------------------------------------------

struct Reply::State
{
    QPointer<ServerConnection> connection;
    double tid = 0;
    bool done = false;
};

struct ServerConnection::Private
{
    // Moves forward only: the connect command leads to Deciding, accept() to Accepted, and end()
    // from any state to Ended, which is never left.
    enum State { AwaitingConnect, Deciding, Accepted, Ended };
    ServerConnection* q = nullptr;
    Server* server = nullptr;
    Session* session = nullptr;
    ServerOptions options;
    State state = AwaitingConnect;
    QString app, instance, tcUrl;
    QVariantMap commandObject;
    QVariantList connectArgs;
    amf::Version enc = amf::Version::Amf0;
    double connectTid = 1;
    // Incremented before use, so the first call that wants an answer gets 2 and the next 3.
    double nextTid = 1;
    struct Pending
    {
        Responder onResult, onError;
    };
    // Calls to the client that await an answer, by transaction id. An entry leaves with the first
    // answer or when the connection ends, and in the latter case its responders are not called.
    QHash<qint64, Pending> pending;
    QHash<quint32, ServerStream*> streams;
    quint32 nextStreamId = 1;
    QHostAddress peer;
    bool tls = false, tunnel = false;

    // Drops the command silently once the connection has ended, so callers need not check for that
    // themselves.
    void send(quint32 sid, const QString& name, double tid, const QVariantList& args)
    {
        if (session && state != Ended)
            session->sendCommand(sid, name, tid, QVariant(), args, enc);
    }
    void onCommand(quint32 sid, const QString& name, double tid, const QVariant& object, const QVariantList& args);
    void end();
};

void Reply::result(const QVariant& value) const
{
    // Transaction id 0 means that the client wants no answer. The done flag lets one answer
    // through, whether result or error.
    if (!d || d->done || d->tid == 0 || !d->connection)
        return;
    d->done = true;
    d->connection->d->send(0, QStringLiteral("_result"), d->tid, {value});
}

void Reply::error(const QVariantMap& info) const
{
    if (!d || d->done || d->tid == 0 || !d->connection)
        return;
    d->done = true;
    // The caller's level and code are kept; defaults fill in just what is absent, so even an empty
    // map reaches the client as a complete error.
    QVariantMap m = info;
    if (!m.contains(QStringLiteral("level")))
        m.insert(QStringLiteral("level"), kError);
    if (!m.contains(QStringLiteral("code")))
        m.insert(QStringLiteral("code"), QStringLiteral("NetConnection.Call.Failed"));
    d->connection->d->send(0, QStringLiteral("_error"), d->tid, {m});
}

bool Reply::expectsReply() const { return d && d->tid != 0; }

// ---------------------------------------------------------------------------------------------

struct ServerStream::Private
{
    ServerConnection* c = nullptr;
    quint32 id = 0;
    Mode mode = Mode::Idle;
    QString name, type;
    // The values for a play command that names neither start nor length.
    double start = -2, len = -1;
    bool reset = true;

    void sendStatus(const QString& level, const QString& code, const QString& description)
    {
        QVariantMap info = Status::make(level, code, description).toInfo();
        info.insert(QStringLiteral("details"), name);
        info.insert(QStringLiteral("clientid"), 1);
        c->d->send(id, QStringLiteral("onStatus"), 0, {info});
    }
    // Ends whatever the stream was doing, including a request not yet answered. An idle stream
    // emits nothing, so a second call has no effect. The object itself stays usable for a new
    // publish or play.
    void finish(ServerStream* q, bool byClient)
    {
        const Mode was = mode;
        // Reset before the signal, so that a handler of finished() sees an idle stream.
        mode = Mode::Idle;
        // The notice goes out when the client itself stopped publishing; when the connection ends
        // there is nobody left to tell.
        if (was == Mode::Publishing && byClient)
            sendStatus(kStatus, QStringLiteral("NetStream.Unpublish.Success"), name + QStringLiteral(" is now unpublished."));
        if (was != Mode::Idle)
            emit q->finished();
    }
};

ServerStream::ServerStream(ServerConnection* c, quint32 id)
    : QObject(c)
    , d(std::make_unique<Private>())
{
    d->c = c;
    d->id = id;
}
ServerStream::~ServerStream() = default;
ServerConnection* ServerStream::connection() const { return d->c; }
quint32 ServerStream::id() const { return d->id; }
ServerStream::Mode ServerStream::mode() const { return d->mode; }
QString ServerStream::name() const { return d->name; }
QString ServerStream::publishType() const { return d->type; }
double ServerStream::playStart() const { return d->start; }
double ServerStream::playLength() const { return d->len; }

// Answers a pending publish or play request; in any other mode it does nothing, so a second
// accept() sends no second start.
void ServerStream::accept()
{
    if (d->mode == Mode::PublishRequested) {
        d->mode = Mode::Publishing;
        d->sendStatus(kStatus, QStringLiteral("NetStream.Publish.Start"), d->name + QStringLiteral(" is now published."));
    } else if (d->mode == Mode::PlayRequested) {
        // Set before anything is sent. The client then gets, in this order, the stream's begin
        // event, the optional reset, the start status and the sample access message, all ahead of
        // any media that the caller sends after accept().
        d->mode = Mode::Playing;
        if (d->c->d->session)
            d->c->d->session->sendUserControl(StreamBegin, d->id);
        if (d->reset)
            d->sendStatus(kStatus, QStringLiteral("NetStream.Play.Reset"),
                          QStringLiteral("Playing and resetting ") + d->name + '.');
        d->sendStatus(kStatus, QStringLiteral("NetStream.Play.Start"), QStringLiteral("Started playing ") + d->name + '.');
        send(QStringLiteral("|RtmpSampleAccess"), {true, true});
    }
}

void ServerStream::reject(const QString& code, const QString& description)
{
    if (d->mode != Mode::PublishRequested && d->mode != Mode::PlayRequested)
        return;
    // The stream returns to idle without finished(), as it never started; the client may try again
    // on the same stream.
    d->mode = Mode::Idle;
    d->sendStatus(kError, code, description);
}

void ServerStream::sendAudio(quint32 timestamp, const QByteArray& body)
{
    if (d->c->d->session && d->c->d->state == ServerConnection::Private::Accepted)
        d->c->d->session->sendMedia(AudioMessage, d->id, timestamp, body);
}

void ServerStream::sendVideo(quint32 timestamp, const QByteArray& body)
{
    if (d->c->d->session && d->c->d->state == ServerConnection::Private::Accepted)
        d->c->d->session->sendMedia(VideoMessage, d->id, timestamp, body);
}

// The figure belongs to the session, so streams of the same connection report the same backlog.
// Without a session it is 0.
qint64 ServerStream::backlog() const { return d->c->d->session ? d->c->d->session->pendingBytes() : 0; }

void ServerStream::send(const QString& handler, const QVariantList& args)
{
    if (d->c->d->session && d->c->d->state == ServerConnection::Private::Accepted)
        d->c->d->session->sendData(d->id, handler, args, d->c->d->enc);
}

void ServerStream::sendStatus(const Status& status)
{
    d->c->d->send(d->id, QStringLiteral("onStatus"), 0, {status.toInfo()});
}

void ServerStream::stopPlaying(const QString& description)
{
    if (d->mode != Mode::Playing)
        return;
    if (d->c->d->session)
        d->c->d->session->sendUserControl(StreamEof, d->id);
    // Sent before the mode changes and finished() goes out, so the client has the stop status
    // ahead of anything a handler sends.
    d->sendStatus(kStatus, QStringLiteral("NetStream.Play.Stop"),
                  description.isEmpty() ? QStringLiteral("Stopped playing ") + d->name + '.' : description);
    d->mode = Mode::Idle;
    emit finished();
}

// ---------------------------------------------------------------------------------------------

struct Server::Private
{
    Server* q = nullptr;
    ServerOptions options;
    SocketServer* tcp = nullptr;
    SocketServer* tls = nullptr;
    TunnelServer* tunnel = nullptr;
    QString error;
    QList<QPointer<ServerConnection>> connections;

    void adopt(Transport* t);
    bool listen(SocketServer*& slot, const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> ssl);
};

Server::Server(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

Server::~Server() { close(); }

void Server::setOptions(const ServerOptions& options) { d->options = options; }
ServerOptions Server::options() const { return d->options; }
quint16 Server::tcpPort() const { return d->tcp ? d->tcp->serverPort() : 0; }
quint16 Server::tlsPort() const { return d->tls ? d->tls->serverPort() : 0; }
quint16 Server::tunnelPort() const { return d->tunnel ? d->tunnel->port() : 0; }
QString Server::errorString() const { return d->error; }

QList<ServerConnection*> Server::connections() const
{
    QList<ServerConnection*> r;
    for (const auto& c : d->connections)
        if (c && c->isAccepted())
            r.append(c);
    return r;
}

// Opens a listener in the given slot, replacing the one already there. The old one is deleted
// first, which frees its port for the new one; on failure the slot is null, the port getter
// returns 0 and error holds the reason.
bool Server::Private::listen(SocketServer*& slot, const QHostAddress& address, quint16 port,
                             std::optional<QSslConfiguration> ssl)
{
    delete slot;
    slot = new SocketServer(std::move(ssl), q);
    if (!slot->listen(address, port)) {
        error = slot->errorString();
        delete slot;
        slot = nullptr;
        return false;
    }
    SocketServer* s = slot;
    QObject::connect(s, &QTcpServer::newConnection, q, [this, s] {
        // One signal can stand for several waiting sockets, so the queue is emptied each time.
        while (QTcpSocket* sock = s->nextPendingConnection())
            adopt(new SocketTransport(sock, s->isTls()));
    });
    return true;
}

bool Server::listenTcp(const QHostAddress& address, quint16 port)
{
    return d->listen(d->tcp, address, port, std::nullopt);
}

bool Server::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& ssl)
{
    return d->listen(d->tls, address, port, ssl);
}

bool Server::listenTunnel(const QHostAddress& address, quint16 port, const std::optional<QSslConfiguration>& ssl)
{
    delete d->tunnel;
    // Time-out and size limit are read here, once, so setOptions() has to come before this call to
    // affect the tunnel; adopt() reads the options anew for each connection. The sum is computed
    // in 64 bits: a maxMessageSize of 16777216 gives 17825792.
    d->tunnel = new TunnelServer(ssl, d->options.idleTimeoutMs, qint64(d->options.maxMessageSize) + (1 << 20), this);
    if (!d->tunnel->listen(address, port)) {
        d->error = d->tunnel->errorString();
        delete d->tunnel;
        d->tunnel = nullptr;
        return false;
    }
    connect(d->tunnel, &TunnelServer::newTransport, this, [this](Transport* t) { d->adopt(t); });
    return true;
}

void Server::close()
{
    // The listeners go first so that no new connection arrives while the existing ones are being
    // closed.
    delete d->tcp;
    d->tcp = nullptr;
    delete d->tls;
    d->tls = nullptr;
    if (d->tunnel)
        d->tunnel->close();
    // The list is moved out because each close() reaches end(), which removes its connection from
    // d->connections and would change the list under the loop. Entries are QPointers since a
    // handler of closed() may delete further connections.
    const auto list = std::exchange(d->connections, {});
    for (const auto& c : list)
        if (c)
            c->close();
    // The tunnel object is kept until here so that it still exists while the connections that run
    // through it close.
    delete d->tunnel;
    d->tunnel = nullptr;
}

// Wraps a new transport in a connection owned by the server, with a session owned by the
// connection. Using the connection as context of the signal links below ends them when it is
// destroyed.
void Server::Private::adopt(Transport* t)
{
    auto* c = new ServerConnection(q);
    c->d->server = q;
    c->d->options = options;
    SessionConfig cfg;
    cfg.handshakeTimeoutMs = options.handshakeTimeoutMs;
    cfg.idleTimeoutMs = options.idleTimeoutMs;
    cfg.messageTimeoutMs = options.messageTimeoutMs;
    cfg.chunkSize = options.chunkSize;
    cfg.maxMessageSize = options.maxMessageSize;
    cfg.amfLimits = options.amfLimits;
    // Kept in the connection, so that the getters still answer after end() has let go of the
    // session.
    c->d->peer = t->peerAddress();
    c->d->tls = t->isTls();
    c->d->tunnel = t->isTunnel();
    c->d->session = new Session(Session::ServerRole, t, cfg, c);
    connections.append(c);
    Session* s = c->d->session;
    QObject::connect(s, &Session::ended, c, [c](const QString&, bool) { c->d->end(); });
    QObject::connect(s, &Session::command, c,
                     [c](quint32 sid, const QString& name, double tid, const QVariant& obj, const QVariantList& args,
                         amf::Version) { c->d->onCommand(sid, name, tid, obj, args); });
    QObject::connect(s, &Session::dataMessage, c,
                     [c](quint32 sid, quint32, const QString& handler, const QVariantList& args) {
        // Data from a stream that is unknown or not accepted for publishing is dropped, here and
        // for media below.
        ServerStream* st = c->d->streams.value(sid);
        if (!st || st->mode() != ServerStream::Mode::Publishing)
            return;
        // This handler wraps another: "@setDataFrame" with the arguments "onMetaData" and a map is
        // emitted as "onMetaData" with the map alone. Receivers thus see one form whichever the
        // publisher used, and "@clearDataFrame" is not passed on.
        if (handler == QLatin1String("@setDataFrame")) {
            if (args.isEmpty())
                return;
            emit st->data(args[0].toString(), args.mid(1));
        } else if (handler != QLatin1String("@clearDataFrame")) {
            emit st->data(handler, args);
        }
    });
    QObject::connect(s, &Session::media, c, [c](quint8 type, quint32 sid, quint32 ts, const QByteArray& body) {
        ServerStream* st = c->d->streams.value(sid);
        if (!st || st->mode() != ServerStream::Mode::Publishing)
            return;
        if (type == AudioMessage)
            emit st->audio(ts, body);
        else
            emit st->video(ts, body);
    });
    // Removes entries whose connection was deleted without going through end().
    connections.removeAll(QPointer<ServerConnection>());
}

// ---------------------------------------------------------------------------------------------

ServerConnection::ServerConnection(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}
ServerConnection::~ServerConnection() = default;
QString ServerConnection::app() const { return d->app; }
QString ServerConnection::instance() const { return d->instance; }
QString ServerConnection::tcUrl() const { return d->tcUrl; }
QVariantMap ServerConnection::commandObject() const { return d->commandObject; }
QVariantList ServerConnection::connectArgs() const { return d->connectArgs; }
amf::Version ServerConnection::objectEncoding() const { return d->enc; }
QHostAddress ServerConnection::peerAddress() const { return d->peer; }
bool ServerConnection::isTunnel() const { return d->tunnel; }
bool ServerConnection::isTls() const { return d->tls; }
bool ServerConnection::isAccepted() const { return d->state == Private::Accepted; }

QList<ServerStream*> ServerConnection::streams() const { return d->streams.values(); }

// Answers the connect command, once: the state check makes later calls, or calls after reject(),
// do nothing.
void ServerConnection::accept(const QVariantMap& info)
{
    if (d->state != Private::Deciding || !d->session)
        return;
    d->state = Private::Accepted;
    // The handshake timer has run on through Deciding, so a handler that postpones its decision
    // does so within that limit.
    d->session->stopHandshakeTimer();
    d->session->sendControl(WindowAckSize, 2500000);
    d->session->sendMessage(setPeerBandwidthMessage(2500000, 2));
    d->session->sendUserControl(StreamBegin, 0);
    QVariantMap props;
    props.insert(QStringLiteral("fmsVer"), QStringLiteral("FMS/3,5,7,7009"));
    props.insert(QStringLiteral("capabilities"), 31);
    props.insert(QStringLiteral("mode"), 1);
    QVariantMap m = Status::make(kStatus, QStringLiteral("NetConnection.Connect.Success"),
                                 QStringLiteral("Connection succeeded."))
                        .toInfo();
    m.insert(QStringLiteral("objectEncoding"), d->enc == amf::Version::Amf3 ? 3 : 0);
    // Copied last, so the caller's values replace the defaults, including code and description.
    for (auto it = info.begin(); it != info.end(); ++it)
        m.insert(it.key(), it.value());
    // The connect answer is encoded as AMF0 even when the client asked for AMF3; the negotiated
    // encoding applies to what send() and the streams send afterwards.
    d->session->sendCommand(0, QStringLiteral("_result"), d->connectTid, props, {m}, amf::Version::Amf0);
}

void ServerConnection::reject(const QVariantMap& info)
{
    if (d->state != Private::Deciding || !d->session)
        return;
    QVariantMap m = Status::make(kError, QStringLiteral("NetConnection.Connect.Rejected"),
                                 QStringLiteral("Connection rejected."))
                        .toInfo();
    for (auto it = info.begin(); it != info.end(); ++it)
        m.insert(it.key(), it.value());
    // Must precede close(), which gives up the session that carries the answer.
    d->session->sendCommand(0, QStringLiteral("_error"), d->connectTid, QVariant(), {m}, amf::Version::Amf0);
    close();
}

void ServerConnection::call(const QString& name, Responder onResult, const QVariantList& args, Responder onError)
{
    if (d->state != Private::Accepted)
        return;
    // Stays 0 when there is no responder: the client is asked for no answer, and pending gets no
    // entry.
    double tid = 0;
    if (onResult || onError) {
        // Even numbers never collide with the client's own small transaction ids in logs.
        tid = ++d->nextTid;
        d->pending.insert(qint64(tid), {std::move(onResult), std::move(onError)});
    }
    d->send(0, name, tid, args);
}

void ServerConnection::close()
{
    if (d->state == Private::Ended)
        return;
    if (d->session)
        d->session->close();
    d->end();
}

// Tears the connection down once, whether the peer, the session or close() began it. Streams
// finish first, then the server forgets the connection, then the session goes, and closed() comes
// last.
void ServerConnection::Private::end()
{
    if (state == Ended)
        return;
    const bool wasAccepted = state == Accepted;
    // Set before any handler runs: sends made from handlers are dropped, and a nested close() or
    // end() returns at once.
    state = Ended;
    pending.clear();
    // A handler of finished() may delete the connection, and this private object with it, so no
    // member may be touched after the guard turns null.
    QPointer<ServerConnection> guard(q);
    const auto list = streams.values();
    for (ServerStream* s : list) {
        s->d->finish(s, false);
        if (!guard)
            return;
    }
    if (server)
        server->d->connections.removeAll(QPointer<ServerConnection>(q));
    Q_UNUSED(wasAccepted);
    if (session) {
        // Unparented: a handler of closed() may delete this connection at once.
        session->disconnect(q);
        session->setParent(nullptr);
        session->deleteLater();
        session = nullptr;
    }
    emit q->closed();
    if (guard)
        q->deleteLater();
}

// Handles one command from the client. Before acceptance just "connect" counts; afterwards answers
// to call() come first, then commands on a stream, then those on the connection itself, which is
// stream 0.
void ServerConnection::Private::onCommand(quint32 sid, const QString& name, double tid, const QVariant& object,
                                          const QVariantList& args)
{
    if (state == AwaitingConnect) {
        // The first command has to be "connect" on stream 0; anything else closes the connection
        // without an answer.
        if (name != QLatin1String("connect") || sid != 0) {
            q->close();
            return;
        }
        commandObject = object.toMap();
        connectArgs = args;
        connectTid = tid;
        // Splits the path into application and instance: "/live/room1/?k=v" loses the query and
        // the leading slash, then gives "live" and "room1/", which is trimmed to "room1". A path
        // of "live/a/b" gives the instance "a/b", and plain "live" gets the default name.
        QString path = commandObject.value(QStringLiteral("app")).toString();
        path = path.section(QLatin1Char('?'), 0, 0);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        app = path.section(QLatin1Char('/'), 0, 0);
        instance = path.section(QLatin1Char('/'), 1);
        while (instance.endsWith(QLatin1Char('/')))
            instance.chop(1);
        if (instance.isEmpty())
            instance = QStringLiteral("_definst_");
        tcUrl = commandObject.value(QStringLiteral("tcUrl")).toString();
        enc = commandObject.value(QStringLiteral("objectEncoding")).toInt() == 3 ? amf::Version::Amf3 : amf::Version::Amf0;
        // Set before the signal, because accept() and reject() act in this state alone and a
        // handler may call them straight away.
        state = Deciding;
        // With no handler connected every client is accepted. Publish and play requests below go
        // the other way and are refused when nobody listens.
        if (server && server->isSignalConnected(QMetaMethod::fromSignal(&Server::connectRequested)))
            emit server->connectRequested(q);
        else
            q->accept();
        return;
    }
    // While the decision is open, further commands are dropped, not queued.
    if (state != Accepted)
        return;

    if (name == QLatin1String("_result") || name == QLatin1String("_error")) {
        auto it = pending.find(qint64(tid));
        if (it == pending.end())
            return;
        // Copied and removed before the responder runs, as the responder may make new calls or
        // close the connection, both of which alter pending. A repeated answer then finds no entry
        // and is ignored.
        const Pending p = it.value();
        pending.erase(it);
        const QVariant v = name == QLatin1String("_result") ? args.value(0) : QVariant(resultInfo(object, args));
        if (name == QLatin1String("_result") ? bool(p.onResult) : bool(p.onError))
            (name == QLatin1String("_result") ? p.onResult : p.onError)(v);
        return;
    }

    if (sid != 0) {
        ServerStream* st = streams.value(sid);
        if (!st)
            return;
        ServerStream::Private* sd = st->d.get();
        if (name == QLatin1String("publish")) {
            // A stream does one thing at a time; the client has to close it before it can publish
            // or play on it again.
            if (sd->mode != ServerStream::Mode::Idle)
                return sd->sendStatus(kError, QStringLiteral("NetStream.Publish.BadName"),
                                      QStringLiteral("The stream is busy."));
            sd->name = args.value(0).toString();
            sd->type = args.value(1).toString();
            if (sd->type.isEmpty())
                sd->type = QStringLiteral("live");
            // Name, type and mode are set before the signal because the handler reads them and
            // accept() acts on the mode.
            sd->mode = ServerStream::Mode::PublishRequested;
            if (q->isSignalConnected(QMetaMethod::fromSignal(&ServerConnection::publishRequested)))
                emit q->publishRequested(st);
            else
                st->reject(QStringLiteral("NetStream.Publish.Denied"), QStringLiteral("Publishing is not allowed."));
        } else if (name == QLatin1String("play")) {
            if (sd->mode != ServerStream::Mode::Idle)
                return sd->sendStatus(kError, QStringLiteral("NetStream.Play.Failed"), QStringLiteral("The stream is busy."));
            sd->name = args.value(0).toString();
            // Missing or null arguments keep their defaults: "clip" with 0 gives start 0, length
            // -1 and reset true.
            sd->start = args.size() > 1 && args[1].isValid() ? args[1].toDouble() : -2;
            sd->len = args.size() > 2 && args[2].isValid() ? args[2].toDouble() : -1;
            sd->reset = args.size() > 3 ? args[3].toBool() : true;
            sd->mode = ServerStream::Mode::PlayRequested;
            if (q->isSignalConnected(QMetaMethod::fromSignal(&ServerConnection::playRequested)))
                emit q->playRequested(st);
            else
                st->reject(QStringLiteral("NetStream.Play.StreamNotFound"), QStringLiteral("No such stream."));
        } else if (name == QLatin1String("pause")) {
            // Passed on in whatever mode the stream is; the receiver decides what it means and
            // sends the status.
            emit st->paused(args.value(0).toBool(), args.value(1).toDouble());
        } else if (name == QLatin1String("seek")) {
            emit st->seeked(args.value(0).toDouble());
        } else if (name == QLatin1String("closeStream")) {
            // The stream keeps its id and its place in streams, unlike with deleteStream, so the
            // client can publish or play on it again.
            sd->finish(st, true);
        }
        return;
    }

    if (name == QLatin1String("createStream")) {
        // Counts the streams that exist now, so deleting one makes room for another.
        if (streams.size() >= options.maxStreamsPerConnection) {
            QVariantMap info = Status::make(kError, QStringLiteral("NetConnection.Call.Failed"),
                                            QStringLiteral("Too many streams."))
                                   .toInfo();
            return send(0, QStringLiteral("_error"), tid, {info});
        }
        // Ids start at 1. After the 32-bit counter wraps, 0 is skipped because it denotes the
        // connection itself, and ids of streams still open are passed over.
        while (streams.contains(nextStreamId) || nextStreamId == 0)
            ++nextStreamId;
        auto* st = new ServerStream(q, nextStreamId);
        streams.insert(nextStreamId, st);
        send(0, QStringLiteral("_result"), tid, {double(nextStreamId)});
        ++nextStreamId;
        return;
    }
    if (name == QLatin1String("deleteStream")) {
        const quint32 id = quint32(args.value(0).toDouble());
        // Taken out before finishing, so handlers no longer find it in streams(), while the object
        // lives on to send the unpublish notice. If a handler deletes the connection, the stream
        // goes with it as its child, and the guard prevents touching it again.
        if (ServerStream* st = streams.take(id)) {
            QPointer<ServerConnection> guard(q);
            st->d->finish(st, true);
            if (guard)
                st->deleteLater();
        }
        return;
    }
    // Commands that are answered with null when the client gave a transaction id and otherwise
    // ignored; callReceived() does not see them.
    static const QSet<QString> builtIns = {QStringLiteral("releaseStream"),   QStringLiteral("FCPublish"),
                                           QStringLiteral("FCUnpublish"),     QStringLiteral("FCSubscribe"),
                                           QStringLiteral("getStreamLength"), QStringLiteral("_checkbw")};
    if (builtIns.contains(name)) {
        if (tid != 0)
            send(0, QStringLiteral("_result"), tid, {QVariant()});
        return;
    }
    Reply r;
    r.d = std::make_shared<Reply::State>();
    r.d->connection = q;
    r.d->tid = tid;
    // When nobody listens, the client is told that the method does not exist; with transaction id
    // 0, error() sends nothing.
    if (q->isSignalConnected(QMetaMethod::fromSignal(&ServerConnection::callReceived)))
        emit q->callReceived(name, args, r);
    else
        r.error(Status::make(kError, QStringLiteral("NetConnection.Call.Failed"),
                             QStringLiteral("Method not found (%1).").arg(name))
                    .toInfo());
}

// ---------------------------------------------------------------------------------------------

struct Relay::Private
{
    Relay* q = nullptr;
    // What is known of one stream name. An entry exists while it has a publisher or players, so
    // players can wait for a publisher that is yet to come or to return.
    struct Entry
    {
        QPointer<ServerStream> publisher;
        QList<QPointer<ServerStream>> players;
        // Plain addresses, used for comparison and never followed. They must be removed when the
        // player goes, or a later stream at the same address would count as paused.
        QSet<ServerStream*> paused;
        QSet<ServerStream*> lagging; // video waits for the next keyframe
        QVariantList metadata;
        // Kept apart from the list itself, since a publisher may send metadata with no arguments.
        bool hasMetadata = false;
        // The publisher's latest decoder headers. They are sent once at the start of a stream, so
        // a player who joins later gets them from here.
        QByteArray avc, aac;
        quint32 avcTs = 0, aacTs = 0;
    };
    QHash<QString, Entry> entries;

    // Drops the query, so "s2?token=x" and "s2" meet in the same entry.
    static QString key(const QString& name) { return name.section(QLatin1Char('?'), 0, 0); }
    // Brings a joining or resuming player up to date before live frames reach it: metadata first,
    // then the video and audio headers without which those frames cannot be decoded.
    void primePlayer(Entry& e, ServerStream* p)
    {
        if (e.hasMetadata)
            p->send(QStringLiteral("onMetaData"), e.metadata);
        if (!e.avc.isEmpty())
            p->sendVideo(e.avcTs, e.avc);
        if (!e.aac.isEmpty())
            p->sendAudio(e.aacTs, e.aac);
    }
    // A slow player gets no video until it has caught up and a keyframe comes, so what it
    // does get still decodes; audio goes on until it is twice as far behind.
    static bool admitVideo(Entry& e, ServerStream* p, const QByteArray& body, bool sequenceHeader)
    {
        // Passes whatever the backlog, since frames after a lost header would be undecodable, but
        // it does not end the lagging state.
        if (sequenceHeader)
            return true;
        // Checked before the keyframe test, so a keyframe that arrives while the player is still
        // behind is withheld too, and the wait goes on to the next one.
        if (p->backlog() > PlayerBacklog) {
            e.lagging.insert(p);
            return false;
        }
        if (!e.lagging.contains(p))
            return true;
        // The high four bits of the first byte give the frame type: 0x17 yields 1, a keyframe, and
        // 0x27 yields 2, which depends on earlier frames.
        const bool keyframe = !body.isEmpty() && (quint8(body[0]) >> 4) == 1;
        if (keyframe)
            e.lagging.remove(p);
        return keyframe;
    }
    static bool admitAudio(ServerStream* p, bool sequenceHeader)
    {
        // Keeps no lagging mark: audio resumes with the first message at or below the limit.
        return sequenceHeader || p->backlog() <= 2 * PlayerBacklog;
    }
    template<typename F>
    void each(Entry& e, F f)
    {
        const auto players = e.players; // a send can end a player's connection
        for (const auto& p : players)
            if (p && p->mode() == ServerStream::Mode::Playing && !e.paused.contains(p))
                f(p.data());
    }
};

Relay::Relay(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}
Relay::~Relay() = default;

void Relay::attach(ServerConnection* connection)
{
    // Connecting these signals also turns off the connection's default refusal, as onCommand()
    // then leaves the decision to the relay.
    connect(connection, &ServerConnection::publishRequested, this, &Relay::addPublisher);
    connect(connection, &ServerConnection::playRequested, this, &Relay::addPlayer);
}

bool Relay::isPublished(const QString& name) const
{
    auto it = d->entries.constFind(Private::key(name));
    // The entry alone proves nothing, as it may hold just waiting players.
    return it != d->entries.cend() && it->publisher;
}

QStringList Relay::publishedNames() const
{
    QStringList r;
    for (auto it = d->entries.cbegin(); it != d->entries.cend(); ++it)
        if (it->publisher)
            r.append(it.key());
    return r;
}

// Accepts a publisher unless another stream holds the name, tells waiting players, and links the
// stream's media to them until it finishes or is destroyed.
void Relay::addPublisher(ServerStream* s)
{
    if (s->mode() != ServerStream::Mode::PublishRequested)
        return;
    const QString k = Private::key(s->name());
    // Creates the entry if there is none; one left by waiting players is taken over with them.
    Private::Entry& e = d->entries[k];
    if (e.publisher && e.publisher != s) {
        s->reject(QStringLiteral("NetStream.Publish.BadName"), k + QStringLiteral(" is already published."));
        return;
    }
    s->accept();
    e.publisher = s;
    // Headers and metadata of the previous publisher do not describe the new stream, so a player
    // must not be primed with them.
    e.hasMetadata = false;
    e.metadata.clear();
    e.avc.clear();
    e.aac.clear();
    d->each(e, [&](ServerStream* p) {
        p->sendStatus(Status::make(QStringLiteral("status"), QStringLiteral("NetStream.Play.PublishNotify"),
                                   k + QStringLiteral(" is now published.")));
    });
    QPointer<ServerStream> ps(s);
    auto links = std::make_shared<QList<QMetaObject::Connection>>();
    *links << connect(s, &ServerStream::audio, this, [this, k, ps](quint32 ts, const QByteArray& body) {
        Private::Entry& e = d->entries[k];
        // Ignores frames from a stream that no longer holds the name.
        if (e.publisher != ps)
            return;
        // An AAC header has sound format 10 in the high four bits and 0 as second byte: 0xAF 0x00
        // is one, 0xAF 0x01 is ordinary audio. It is stored even when there are no players yet.
        const bool header = body.size() >= 2 && (quint8(body[0]) >> 4) == 10 && body[1] == 0;
        if (header)
            e.aac = body, e.aacTs = ts;
        d->each(e, [&](ServerStream* p) {
            if (Private::admitAudio(p, header))
                p->sendAudio(ts, body);
        });
    });
    *links << connect(s, &ServerStream::video, this, [this, k, ps](quint32 ts, const QByteArray& body) {
        Private::Entry& e = d->entries[k];
        if (e.publisher != ps)
            return;
        // An AVC header has codec 7 in the low four bits and 0 as second byte: 0x17 0x00 is one,
        // while 0x17 0x01 is a keyframe with picture data.
        const bool header = body.size() >= 2 && (quint8(body[0]) & 0x0f) == 7 && body[1] == 0;
        if (header)
            e.avc = body, e.avcTs = ts;
        d->each(e, [&](ServerStream* p) {
            if (Private::admitVideo(e, p, body, header))
                p->sendVideo(ts, body);
        });
    });
    *links << connect(s, &ServerStream::data, this, [this, k, ps](const QString& handler, const QVariantList& args) {
        Private::Entry& e = d->entries[k];
        if (e.publisher != ps)
            return;
        if (handler == QLatin1String("onMetaData")) {
            e.metadata = args;
            e.hasMetadata = true;
        }
        d->each(e, [&](ServerStream* p) { p->send(handler, args); });
    });
    // Runs once, on the publisher's finish or destruction, whichever comes first.
    auto gone = [this, k, ps, links] {
        // The empty list marks that this has run. Cutting the links also matters for a stream that
        // publishes again: old links left in place would deliver each frame twice.
        if (links->isEmpty())
            return;
        for (const auto& l : std::exchange(*links, {}))
            disconnect(l);
        auto it = d->entries.find(k);
        // On destruction both QPointers are already null, so the clean-up goes ahead; a different
        // live publisher in the entry is left alone.
        if (it == d->entries.end() || (it->publisher && it->publisher != ps))
            return;
        it->publisher = nullptr;
        d->each(*it, [&](ServerStream* p) {
            p->sendStatus(Status::make(QStringLiteral("status"), QStringLiteral("NetStream.Play.UnpublishNotify"),
                                       k + QStringLiteral(" is now unpublished.")));
        });
        if (it->players.isEmpty())
            d->entries.erase(it);
        emit unpublished(k);
    };
    *links << connect(s, &ServerStream::finished, this, gone);
    *links << connect(s, &QObject::destroyed, this, gone);
    emit published(k);
}

// Accepts a player for any name, published or not. Without a publisher it gets the start status
// and then waits until addPublisher() finds it in the entry.
void Relay::addPlayer(ServerStream* s)
{
    if (s->mode() != ServerStream::Mode::PlayRequested)
        return;
    const QString k = Private::key(s->name());
    s->accept();
    Private::Entry& e = d->entries[k];
    e.players.removeAll(QPointer<ServerStream>());
    e.players.append(s);
    // After accept(), so that the start status precedes metadata and headers.
    if (e.publisher)
        d->primePlayer(e, s);
    QPointer<ServerStream> ps(s);
    auto links = std::make_shared<QList<QMetaObject::Connection>>();
    *links << connect(s, &ServerStream::paused, this, [this, k, ps](bool paused, double) {
        if (!ps)
            return;
        Private::Entry& e = d->entries[k];
        if (paused) {
            e.paused.insert(ps);
            ps->sendStatus(Status::make(QStringLiteral("status"), QStringLiteral("NetStream.Pause.Notify"),
                                        QStringLiteral("Paused.")));
        } else {
            e.paused.remove(ps);
            ps->sendStatus(Status::make(QStringLiteral("status"), QStringLiteral("NetStream.Unpause.Notify"),
                                        QStringLiteral("Unpaused.")));
            // each() skips paused players even for headers, so one that changed during the pause
            // is made up for here.
            if (e.publisher)
                d->primePlayer(e, ps);
        }
    });
    *links << connect(s, &ServerStream::seeked, this, [ps](double ms) {
        if (ps) // live: nothing to seek in; the position stays where the publisher is
            ps->sendStatus(Status::make(QStringLiteral("status"), QStringLiteral("NetStream.Seek.Notify"),
                                        QStringLiteral("Seeking %1.").arg(ms)));
    });
    // Captures the plain address, because on destruction the QPointer is already null and could
    // not identify the entries to remove. The address is compared, never followed.
    auto gone = [this, k, raw = s, links] {
        if (links->isEmpty())
            return;
        for (const auto& l : std::exchange(*links, {}))
            disconnect(l);
        auto it = d->entries.find(k);
        if (it == d->entries.end())
            return;
        it->players.removeIf([raw](const QPointer<ServerStream>& p) { return !p || p == raw; });
        it->paused.remove(raw);
        it->lagging.remove(raw);
        // The last one out removes the entry; while a publisher remains, its headers are still
        // needed for future players.
        if (!it->publisher && it->players.isEmpty())
            d->entries.erase(it);
    };
    *links << connect(s, &ServerStream::finished, this, gone);
    *links << connect(s, &QObject::destroyed, this, gone);
}

} // namespace rtmp
