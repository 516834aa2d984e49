/*
 * Drives the client side of an RTMP connection from URL to remote calls and streams. open() builds
 * a transport and a Session, whose signals feed the Private handlers; the server's answer to the
 * connect command then decides between connected and rejected. Replies find their responders
 * through transaction ids, and stream traffic finds its Stream through the id the server assigned.
 * Failure, rejection, close() and reopening go through teardown(), which resets the shared state
 * before a status is emitted. Handlers may close, reopen or delete these objects, so code that
 * goes on after calling out checks again that they still exist.
 */
#include "platform/rtmp/connection.h"

#include <QHash>
#include <QTimer>

#include "platform/rtmp/invoke.h"
#include "platform/rtmp/session.h"

namespace rtmp {

namespace {
const QString kSuccess = QStringLiteral("NetConnection.Connect.Success");
const QString kClosed = QStringLiteral("NetConnection.Connect.Closed");
const QString kFailed = QStringLiteral("NetConnection.Connect.Failed");
const QString kRejected = QStringLiteral("NetConnection.Connect.Rejected");

// Prefers the first argument and falls back to the command object. With no arguments, value(0) is
// an invalid QVariant, its map is empty, and the object is used.
QVariantMap infoOf(const QVariant& object, const QVariantList& args)
{
    QVariantMap m = args.value(0).toMap();
    return m.isEmpty() ? object.toMap() : m;
}
} // namespace

struct Connection::Private
{
    // Opening lasts until the transport is open, Connecting until the connect command is answered.
    // teardown() returns to Idle from whichever state it finds.
    enum State { Idle, Opening, Connecting, Connected };
    Connection* q = nullptr;
    Options options;
    amf::Version enc = amf::Version::Amf0; // asked for
    amf::Version activeEnc = amf::Version::Amf0; // agreed with the server
    QPointer<QObject> client;
    Resolver resolver;
    QString lastError;
    QUrl url;
    Endpoint ep;
    QVariantList connectArgs;
    Session* session = nullptr;
    State state = Idle;
    QTimer connectTimer;
    // 0 means no reply is wanted and 1 belongs to the connect command, so calls count from 2.
    // open() resets it.
    double nextTid = 2;
    struct Pending
    {
        Responder onResult;
        Responder onError;
    };
    // Responders waiting for an answer, keyed by transaction id. An entry leaves on its first
    // answer; teardown() drops the rest without running them.
    QHash<qint64, Pending> pending;
    // Holds a stream from the moment its id is known, for routing incoming messages. The list
    // below also has the streams still waiting for an id, so teardown() walks that one.
    QHash<quint32, QPointer<Stream>> streams;
    QList<QPointer<Stream>> all;

    void teardown();
    void fail(const QString& reason, bool network);
    void onEstablished();
    void onCommand(quint32 streamId, const QString& name, double tid, const QVariant& object,
                   const QVariantList& args, amf::Version enc);
    void onConnectReply(bool ok, const QVariantMap& info);
    void sendCall(const QString& name, double tid, const QVariantList& args)
    {
        // A value with no AMF form still goes out (as null), but the caller can see why.
        if (!session->sendCommand(0, name, tid, QVariant(), args, activeEnc))
            lastError = session->lastError();
    }
    // Reports an open() that could not start from the event loop, after open() has returned. If
    // another open() is under way by then, the state is no longer Idle and the stale failure is
    // not emitted.
    void failLater(const QString& reason)
    {
        lastError = reason;
        QPointer<Connection> guard(q);
        QTimer::singleShot(0, q, [this, guard, reason] {
            if (guard && state == Idle)
                emit q->status(Status::make(QStringLiteral("error"), kFailed, reason));
        });
    }
};

// An id of 0 means createStream has not been answered. While id is set and closed is false the
// connection has a session, because teardown() marks its streams closed.
struct Stream::Private
{
    Connection* c = nullptr;
    QPointer<QObject> client;
    quint32 id = 0;
    bool closed = false;
    QList<std::function<void()>> queue;

    Session* session() const { return c->d->session; }
    amf::Version enc() const { return c->d->activeEnc; }
    // Runs f at once when the stream has its id, otherwise keeps it in call order for the
    // createStream reply. On a closed stream f is dropped.
    void whenReady(std::function<void()> f)
    {
        if (closed)
            return;
        if (id)
            f();
        else
            queue.append(std::move(f));
    }
};

Connection::Connection(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->connectTimer.setSingleShot(true);
    // Covers opening the transport only; it is stopped when the transport reports opened.
    connect(&d->connectTimer, &QTimer::timeout, this, [this] {
        d->fail(QStringLiteral("no connection to %1:%2 within %3 ms").arg(d->ep.host).arg(d->ep.port).arg(d->options.connectTimeoutMs),
                true);
    });
}

// teardown() needs d, so it runs here. The Stream children are deleted later by the QObject
// destructor, when d is gone, so the Stream destructor must not reach into the connection.
Connection::~Connection() { d->teardown(); }

void Connection::setOptions(const Options& options) { d->options = options; }
Options Connection::options() const { return d->options; }
void Connection::setObjectEncoding(amf::Version v) { d->enc = v; }
// The agreed encoding while connected, otherwise the one to ask for.
amf::Version Connection::objectEncoding() const { return d->state == Private::Connected ? d->activeEnc : d->enc; }
void Connection::setClient(QObject* client) { d->client = client; }
QObject* Connection::client() const { return d->client; }
void Connection::setResolver(Resolver resolver) { d->resolver = std::move(resolver); }
bool Connection::isConnected() const { return d->state == Private::Connected; }
QUrl Connection::url() const { return d->url; }
Endpoint Connection::endpoint() const { return d->ep; }
QString Connection::lastError() const { return d->lastError; }

QList<Stream*> Connection::streams() const
{
    QList<Stream*> r;
    // Entries turn null when a Stream is deleted without close(); these are skipped.
    for (const auto& s : d->all)
        if (s)
            r.append(s);
    return r;
}

// Brings everything back to Idle without emitting a signal of the connection or its streams;
// callers emit afterwards, when a handler can already call open() again.
void Connection::Private::teardown()
{
    connectTimer.stop();
    if (session) {
        // Must come before close(), so that an ended signal from closing cannot come back into
        // fail().
        session->disconnect(q);
        session->close();
        // Unparented: a handler may delete the Connection while the session is on the stack.
        session->setParent(nullptr);
        session->deleteLater();
        session = nullptr;
    }
    state = Idle;
    pending.clear();
    const auto list = std::exchange(all, {});
    streams.clear();
    for (const auto& s : list) {
        if (s) {
            // Later calls on the stream now do nothing, which keeps them from using the session
            // pointer that was just cleared.
            s->d->closed = true;
            s->d->queue.clear();
            s->deleteLater();
        }
    }
}

void Connection::Private::fail(const QString& reason, bool network)
{
    // Read before teardown() resets it, since it selects the code: Connected gives Closed with
    // level "status", an earlier state gives Failed with level "error". Idle returns, so one
    // failure is not reported twice.
    const State was = state;
    if (was == Idle)
        return;
    teardown();
    lastError = reason;
    QPointer<Connection> guard(q);
    if (network)
        emit q->transportError(reason);
    // A transportError handler may have deleted the connection, and this struct with it.
    if (!guard)
        return;
    emit q->status(Status::make(QString::fromLatin1(was == Connected ? "status" : "error"),
                                was == Connected ? kClosed : kFailed, reason));
}

void Connection::open(const QUrl& url, const QVariantList& connectArgs)
{
    d->teardown();
    d->url = url;
    d->connectArgs = connectArgs;
    d->nextTid = 2;
    QString error;
    Endpoint ep;
    if (!Endpoint::fromUrl(url, d->options.allowPlain, &ep, &error))
        return d->failLater(error);
    d->ep = ep;
    QSslConfiguration ssl;
    if (ep.isTls()) {
        ssl = sslConfigurationFor(d->options.sslConfiguration, d->options.caFile, &error);
        if (!error.isEmpty())
            return d->failLater(error);
    }
    Transport* t = nullptr;
    // The tunnel gets the larger of the two time-outs: 10000 and 60000 would give 60000.
    if (ep.isTunnel())
        t = new TunnelClientTransport(ep.host, ep.port, ep.isTls(), ssl,
                                      qMax(d->options.connectTimeoutMs, d->options.idleTimeoutMs));
    else {
        auto* socket = new SocketTransport(ep.host, ep.port, ep.isTls(), ssl);
        if (ep.isTls())
            socket->setPinnedCertificate(d->options.pinnedCertificateSha256);
        t = socket;
    }

    SessionConfig cfg;
    cfg.handshakeTimeoutMs = d->options.handshakeTimeoutMs;
    cfg.idleTimeoutMs = d->options.idleTimeoutMs;
    cfg.messageTimeoutMs = d->options.messageTimeoutMs;
    cfg.chunkSize = d->options.chunkSize;
    cfg.maxMessageSize = d->options.maxMessageSize;
    cfg.amfLimits = d->options.amfLimits;
    d->session = new Session(Session::ClientRole, t, cfg, this);
    d->state = Private::Opening;
    Session* s = d->session;
    connect(t, &Transport::opened, this, [this, s] {
        // teardown() disconnects the session's signals but not the transport's, so an opened
        // signal from an earlier attempt could still arrive. Comparing the session filters it out.
        if (d->session != s || d->state != Private::Opening)
            return;
        d->connectTimer.stop();
        d->state = Private::Connecting;
        s->start();
    });
    connect(s, &Session::established, this, [this] { d->onEstablished(); });
    connect(s, &Session::ended, this, [this](const QString& reason, bool network) { d->fail(reason, network); });
    connect(s, &Session::command, this,
            [this](quint32 sid, const QString& name, double tid, const QVariant& obj, const QVariantList& args,
                   amf::Version enc) { d->onCommand(sid, name, tid, obj, args, enc); });
    connect(s, &Session::dataMessage, this, [this](quint32 sid, quint32, const QString& handler, const QVariantList& args) {
        // Held as a QPointer because the client's handler may delete the stream before data() is
        // emitted.
        QPointer<Stream> st = d->streams.value(sid);
        if (!st)
            return;
        if (st->d->client) {
            QString err;
            if (!invokeByName(st->d->client, handler, args, nullptr, &err))
                d->lastError = err;
        }
        if (st)
            emit st->data(handler, args);
    });
    connect(s, &Session::media, this, [this](quint8 type, quint32 sid, quint32 ts, const QByteArray& body) {
        Stream* st = d->streams.value(sid);
        if (!st)
            return;
        // Whatever is not AudioMessage goes out as video.
        if (type == AudioMessage)
            emit st->audio(ts, body);
        else
            emit st->video(ts, body);
    });
    // Started before t->open(), so that an opened signal emitted from inside that call finds a
    // running timer to stop.
    d->connectTimer.start(d->options.connectTimeoutMs);
    t->open();
}

// Sends connect with transaction id 1, which onCommand() recognises while the state is Connecting.
void Connection::Private::onEstablished()
{
    QVariantMap o;
    o.insert(QStringLiteral("app"), ep.app);
    o.insert(QStringLiteral("flashVer"), QStringLiteral("LNX 11,2,202,635"));
    o.insert(QStringLiteral("tcUrl"), ep.tcUrl);
    o.insert(QStringLiteral("fpad"), false);
    o.insert(QStringLiteral("capabilities"), 239);
    o.insert(QStringLiteral("audioCodecs"), 3575);
    o.insert(QStringLiteral("videoCodecs"), 252);
    o.insert(QStringLiteral("videoFunction"), 1);
    o.insert(QStringLiteral("objectEncoding"), enc == amf::Version::Amf3 ? 3 : 0);
    // The connect command itself is always AMF0; its objectEncoding asks for the rest.
    session->sendCommand(0, QStringLiteral("connect"), 1, o, connectArgs, amf::Version::Amf0);
}

// Accepts only a "_result" whose code is Success or missing. Anything else tears the connection
// down and is reported with a NetConnection.Connect code.
void Connection::Private::onConnectReply(bool ok, const QVariantMap& info)
{
    Status st = Status::fromInfo(info);
    if (ok && (st.code == kSuccess || st.code.isEmpty())) {
        // A reply without a code counts as success; the server's own fields are merged over the
        // generated ones.
        if (st.code.isEmpty())
            st = Status::make(QStringLiteral("status"), kSuccess), st.info.insert(info);
        // State and encoding are set before the signal, so a handler can use call() and
        // createStream() right away. Nothing is touched after the signal, as the handler may
        // delete the connection.
        state = Connected;
        session->stopHandshakeTimer();
        // AMF3 needs both sides: it must have been asked for, and the reply must say 3 or leave
        // the key out. Asking for AMF3 and getting 0 gives AMF0.
        activeEnc = enc == amf::Version::Amf3 && info.value(QStringLiteral("objectEncoding"), 3).toInt() == 3
                        ? amf::Version::Amf3
                        : amf::Version::Amf0;
        emit q->status(st);
        return;
    }
    // Replaces codes that don't describe a refused connect: "NetConnection.Call.Failed", an empty
    // code, or Success inside an "_error" become Rejected, while "NetConnection.Connect.Failed"
    // stays.
    if (!st.code.startsWith(QLatin1String("NetConnection.Connect.")) || st.code == kSuccess)
        st.code = kRejected;
    if (st.level.isEmpty())
        st.level = QStringLiteral("error");
    // Keeps the information map in step with the corrected fields.
    st.info.insert(QStringLiteral("code"), st.code);
    st.info.insert(QStringLiteral("level"), st.level);
    lastError = st.code + (st.description.isEmpty() ? QString() : QStringLiteral(": ") + st.description);
    teardown();
    emit q->status(st);
}

// Sorts incoming commands: replies first, then onStatus, then commands for a stream's client, and
// last the server's calls on the connection. The encoding of the incoming command is ignored;
// answers use the agreed one.
void Connection::Private::onCommand(quint32 streamId, const QString& name, double tid, const QVariant& object,
                                    const QVariantList& args, amf::Version)
{
    const bool isResult = name == QLatin1String("_result");
    if (isResult || name == QLatin1String("_error")) {
        if (tid == 1 && state == Connecting)
            return onConnectReply(isResult, infoOf(object, args));
        auto it = pending.find(qint64(tid));
        if (it == pending.end())
            return;
        // Copied and erased before it runs, because the responder may call call() or close() and
        // change the hash. A second answer with the same id finds nothing.
        const Pending p = it.value();
        pending.erase(it);
        if (isResult && p.onResult)
            p.onResult(args.value(0));
        else if (!isResult && p.onError)
            p.onError(args.value(0));
        return;
    }
    // Before the connect is accepted, commands other than replies are dropped.
    if (state != Connected)
        return;
    if (name == QLatin1String("onStatus")) {
        const Status st = Status::fromInfo(infoOf(object, args));
        if (streamId == 0) {
            emit q->status(st);
            return;
        }
        if (Stream* s = streams.value(streamId))
            emit s->status(st);
        return;
    }
    if (streamId != 0) {
        // Commands other than onStatus on a stream go to its client object, like data.
        QPointer<Stream> s = streams.value(streamId);
        if (s && s->d->client) {
            QString err;
            if (!invokeByName(s->d->client, name, args, nullptr, &err))
                lastError = err;
        }
        return;
    }
    QVariant result;
    QString err;
    QPointer<Connection> guard(q);
    Session* s = session;
    // A resolver replaces the client entirely: when it returns null there is no fallback to
    // client().
    QObject* target = resolver ? resolver(name) : client.data();
    const bool ok = invokeByName(target, name, args, &result, &err);
    // The invoked method may have deleted, closed or reopened the connection; the answer must not
    // go to another session.
    if (!guard || session != s || !session)
        return;
    if (!ok)
        lastError = err;
    // The server expects no answer, but a failure has already been recorded in lastError.
    if (tid == 0)
        return;
    if (ok) {
        session->sendCommand(0, QStringLiteral("_result"), tid, QVariant(), {result}, activeEnc);
    } else {
        QVariantMap info = Status::make(QStringLiteral("error"), QStringLiteral("NetConnection.Call.Failed"), err).toInfo();
        session->sendCommand(0, QStringLiteral("_error"), tid, QVariant(), {info}, activeEnc);
    }
}

void Connection::close()
{
    // Taken before teardown() clears the state; without it the Closed status would not be emitted.
    const bool was = d->state == Private::Connected;
    d->teardown();
    if (was)
        emit status(Status::make(QStringLiteral("status"), kClosed, QStringLiteral("closed")));
}

void Connection::call(const QString& name, Responder onResult, const QVariantList& args, Responder onError)
{
    if (d->state != Private::Connected) {
        d->lastError = QStringLiteral("call \"%1\" while not connected").arg(name);
        return;
    }
    double tid = 0;
    // An id is used up only when there is a responder, and it is registered before sending. The
    // first such call gets 2, the next 3; calls without responders go out with 0.
    if (onResult || onError) {
        tid = d->nextTid;
        d->nextTid += 1;
        d->pending.insert(qint64(tid), {std::move(onResult), std::move(onError)});
    }
    d->sendCall(name, tid, args);
}

Stream* Connection::createStream(std::function<void(Stream*)> onReady)
{
    if (d->state != Private::Connected)
        return nullptr;
    auto* s = new Stream(this);
    d->all.append(s);
    // The caller may delete the stream before the answer arrives, so the responders hold it
    // weakly.
    QPointer<Stream> ps(s);
    call(
        QStringLiteral("createStream"),
        [this, ps, onReady](const QVariant& v) {
        const double id = v.toDouble();
        if (!ps || ps->d->closed) {
            // Closed before the server answered: release the server's stream too.
            if (id >= 1 && d->session)
                d->session->sendCommand(0, QStringLiteral("deleteStream"), 0, QVariant(), {id}, d->activeEnc);
            return;
        }
        // A value that is not a number converts to 0 and is refused here, as is one too large for
        // the 32-bit id.
        if (id < 1 || id > 0xffffffffu) {
            emit ps->status(Status::make(QStringLiteral("error"), QStringLiteral("NetStream.Failed"),
                                         QStringLiteral("the server gave no stream id")));
            return;
        }
        // Set before the queue runs, since the queued commands read the id when they execute.
        ps->d->id = quint32(id);
        d->streams.insert(ps->d->id, ps);
        // Moved to a local list, so the closures outlive the stream if one of them leads to its
        // deletion. The check is repeated for each, so a stream closed midway sends nothing more.
        const auto queue = std::exchange(ps->d->queue, {});
        for (const auto& f : queue)
            if (ps && !ps->d->closed)
                f();
        if (!ps)
            return;
        emit ps->ready();
        // A ready() handler may have deleted the stream.
        if (ps && onReady)
            onReady(ps);
        },
        {},
        [ps](const QVariant& info) {
        if (ps)
            emit ps->status(Status::fromInfo(info.toMap()).code.isEmpty()
                                ? Status::make(QStringLiteral("error"), QStringLiteral("NetStream.Failed"))
                                : Status::fromInfo(info.toMap()));
    });
    return s;
}

Stream::Stream(Connection* c)
    : QObject(c)
    , d(std::make_unique<Private>())
{
    d->c = c;
}
Stream::~Stream() = default;
Connection* Stream::connection() const { return d->c; }
quint32 Stream::id() const { return d->id; }
// The id stays set after close(), so closed has to be checked as well.
bool Stream::isReady() const { return d->id != 0 && !d->closed; }
void Stream::setClient(QObject* client) { d->client = client; }
QObject* Stream::client() const { return d->client; }

void Stream::play(const QString& name, double start, double len, bool reset)
{
    d->whenReady([this, name, start, len, reset] {
        d->session()->sendCommand(d->id, QStringLiteral("play"), 0, QVariant(), {name, start, len, reset}, d->enc());
        // Buffer length (user control 3): the stream id and 3000 ms.
        Message m = userControlMessage(SetBufferLength, d->id);
        const quint32 ms = 3000;
        // Appends the length as four big-endian bytes after the stream id: 3000 is 0x0BB8, so 00
        // 00 0B B8.
        m.payload.append(char(ms >> 24)).append(char(ms >> 16)).append(char(ms >> 8)).append(char(ms));
        d->session()->sendMessage(m);
    });
}

void Stream::publish(const QString& name, const QString& type)
{
    d->whenReady([this, name, type] {
        d->session()->sendCommand(d->id, QStringLiteral("publish"), 0, QVariant(), {name, type}, d->enc());
    });
}

void Stream::sendAudio(quint32 timestamp, const QByteArray& body)
{
    // Media is dropped rather than queued. isReady() also guarantees a session, because teardown()
    // closes the streams.
    if (isReady())
        d->session()->sendMedia(AudioMessage, d->id, timestamp, body);
}

void Stream::sendVideo(quint32 timestamp, const QByteArray& body)
{
    if (isReady())
        d->session()->sendMedia(VideoMessage, d->id, timestamp, body);
}

void Stream::send(const QString& handler, const QVariantList& args)
{
    d->whenReady([this, handler, args] {
        // The error is copied to the connection, as Stream has no lastError of its own.
        if (!d->session()->sendData(d->id, handler, args, d->enc()) && d->c)
            d->c->d->lastError = d->session()->lastError();
    });
}

void Stream::pause(bool paused, double positionMs)
{
    d->whenReady([this, paused, positionMs] {
        d->session()->sendCommand(d->id, QStringLiteral("pause"), 0, QVariant(), {paused, positionMs}, d->enc());
    });
}

void Stream::seek(double positionMs)
{
    d->whenReady([this, positionMs] {
        d->session()->sendCommand(d->id, QStringLiteral("seek"), 0, QVariant(), {positionMs}, d->enc());
    });
}

// Does nothing the second time or after the connection has ended. Without an id nothing is sent
// here; the createStream responder sends deleteStream if the answer still comes.
void Stream::close()
{
    if (d->closed)
        return;
    if (d->id && d->c->d->session) {
        // closeStream goes out on the stream itself, deleteStream on stream 0 with the id as its
        // argument.
        d->session()->sendCommand(d->id, QStringLiteral("closeStream"), 0, QVariant(), {}, d->enc());
        d->session()->sendCommand(0, QStringLiteral("deleteStream"), 0, QVariant(), {double(d->id)}, d->enc());
        d->c->d->streams.remove(d->id);
    }
    d->closed = true;
    d->queue.clear();
    d->c->d->all.removeAll(QPointer<Stream>(this));
    // Deferred, because close() may be called from one of this stream's own signals.
    deleteLater();
}

} // namespace rtmp
