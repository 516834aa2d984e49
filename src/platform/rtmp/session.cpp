/*
 * Runs one RTMP connection over a transport, in either the client or the server role. Incoming
 * bytes first complete the handshake, then pass through the chunk parser into handle(), which
 * answers protocol control itself and emits media, data and commands as signals. Outgoing messages
 * meet in sendMessage(), which writes small ones at once and queues the rest for pump() to
 * interleave slice by slice. Timers bound the handshake, silence and half-received messages.
 * However the session ends, shutDown() runs once, and m_dead then turns later input and output
 * away.
 */
#include "platform/rtmp/session.h"

namespace rtmp {

namespace {
constexpr qsizetype kSliceBytes = 64 * 1024;
// What may wait in the transport before the next slice; a tunnel pays a round trip per
// request, so it gets more at a time.
constexpr qint64 kSocketHighWater = 256 * 1024;
constexpr qint64 kTunnelHighWater = 1024 * 1024;

// Picks the chunk stream for a message, so that kinds which must not delay each other travel
// apart. Stream 0 uses 2 for protocol control and 3 for the rest. Other streams get three ids:
// stream 1 has 4 for commands and data, 5 for audio, 6 for video; stream 2 has 7, 8 and 9. The
// modulo caps the result at 60003, within what a chunk header can carry, at the price that stream
// 20001 shares ids with stream 1.
quint32 csidFor(quint32 streamId, quint8 type)
{
    if (streamId == 0)
        return type <= SetPeerBandwidth ? 2 : 3;
    const quint32 kind = type == AudioMessage ? 1 : type == VideoMessage ? 2 : 0;
    return 4 + ((streamId - 1) % 20000) * 3 + kind;
}
} // namespace

// Takes ownership of the transport by making it a child. The second parser limit is four times the
// message limit but at least 1 MiB, so 16 MiB gives 64 MiB; the multiplication is done in 64 bits
// because a large int limit would overflow.
Session::Session(Role role, Transport* transport, const SessionConfig& config, QObject* parent)
    : QObject(parent)
    , m_role(role)
    , m_transport(transport)
    , m_config(config)
    , m_parser(ChunkLimits{config.maxMessageSize, qMax<qint64>(qint64(config.maxMessageSize) * 4, 1 << 20), 1024})
{
    transport->setParent(this);
    m_config.chunkSize = qBound(128, m_config.chunkSize, kMaxChunkSize);
    connect(transport, &Transport::received, this, &Session::onReceived);
    connect(transport, &Transport::failed, this, [this](const QString& e) { fail(e, true); });
    connect(transport, &Transport::peerClosed, this, [this] { fail(QStringLiteral("closed by the peer"), false); });
    connect(transport, &Transport::sent, this, [this] { pump(); });

    m_handshakeTimer.setSingleShot(true);
    connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no RTMP handshake and connect within %1 ms").arg(m_config.handshakeTimeoutMs), true);
    });
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &Session::onIdleTick);
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("a message stayed incomplete for %1 ms").arg(m_config.messageTimeoutMs), true);
    });
    // A server has nothing to send first, so its clocks run from construction. A client's start in
    // start(), together with its first handshake bytes.
    if (role == ServerRole) {
        m_handshakeTimer.start(m_config.handshakeTimeoutMs);
        m_idleTimer.start(qMax(1, m_config.idleTimeoutMs / 2));
    }
}

Session::~Session()
{
    // The transport is a child and outlives this class's members until the QObject base deletes
    // it, so its signals must be cut off before those members go.
    m_dead = true;
    if (m_transport)
        m_transport->disconnect(this);
}

void Session::start()
{
    if (m_role != ClientRole || m_dead)
        return;
    m_handshakeTimer.start(m_config.handshakeTimeoutMs);
    m_idleTimer.start(qMax(1, m_config.idleTimeoutMs / 2));
    m_transport->write(m_clientHs.start());
}

// Reports the end of the session at most once, since shutDown() returns false after the first
// time. The network flag is true for transport errors and timeouts, false when the peer closed or
// broke the protocol. A receiver of ended may delete the session, so callers return straight after
// this without touching members.
void Session::fail(const QString& reason, bool network)
{
    if (shutDown())
        emit ended(reason, network);
}

// Hands everything still queued to the transport, ignoring the high-water mark, before shutting
// down. Unlike fail(), it does not emit ended: the caller already knows.
void Session::close()
{
    pump(true);
    shutDown();
}

bool Session::shutDown()
{
    if (m_dead)
        return false;
    m_dead = true;
    m_handshakeTimer.stop();
    m_idleTimer.stop();
    m_messageTimer.stop();
    m_queues.clear();
    m_turns.clear();
    m_queuedBytes = 0;
    if (m_transport) {
        // Disconnect before closing, so that nothing the transport signals while closing comes
        // back into this session.
        m_transport->disconnect(this);
        m_transport->close();
    }
    return true;
}

// Fires after half the idle timeout without input. With 60000 ms, the first tick at 30000 sends a
// ping and the second at 60000 ends the session, unless onReceived() has cleared m_pinged and
// restarted the timer in between. Before the handshake is done no ping can be sent, so the first
// tick only sets the flag.
void Session::onIdleTick()
{
    if (m_dead)
        return;
    if (!m_pinged && m_established) {
        m_pinged = true;
        sendUserControl(PingRequest, quint32(QDateTime::currentMSecsSinceEpoch()));
        m_idleTimer.start(qMax(1, m_config.idleTimeoutMs / 2));
        return;
    }
    if (!m_pinged) {
        m_pinged = true;
        m_idleTimer.start(qMax(1, m_config.idleTimeoutMs / 2));
        return;
    }
    fail(QStringLiteral("the peer sent nothing for %1 ms").arg(m_config.idleTimeoutMs), true);
}

void Session::onReceived(const QByteArray& data)
{
    if (m_dead)
        return;
    // Handlers of the signals emitted below may delete or close the session, hence the check of
    // self and m_dead after each step that emits.
    QPointer<Session> self(this);
    m_pinged = false;
    m_idleTimer.start(qMax(1, m_config.idleTimeoutMs / 2));
    m_received += quint64(data.size());

    QByteArray rest;
    if (!m_established) {
        m_hsBuffer.append(data);
        QByteArray out;
        if (m_role == ClientRole) {
            const auto r = m_clientHs.feed(m_hsBuffer, out);
            if (r == handshake::Client::Error)
                return fail(m_clientHs.error(), false);
            if (r == handshake::Client::NeedMore)
                return;
        } else {
            const auto r = m_serverHs.feed(m_hsBuffer, out);
            // The server's answer has to leave even when more input is needed, because the client
            // waits for it before finishing the handshake. Clearing out keeps the write below from
            // sending it twice.
            if (!out.isEmpty())
                m_transport->write(out), out.clear();
            if (r == handshake::Server::Error)
                return fail(m_serverHs.error(), false);
            if (r == handshake::Server::NeedMore)
                return;
        }
        if (!out.isEmpty())
            m_transport->write(out);
        m_established = true;
        // Bytes left after the handshake already belong to the chunk stream, for example a connect
        // command that arrived in the same read, and are parsed below.
        rest = std::exchange(m_hsBuffer, QByteArray());
        if (m_config.chunkSize != 128) {
            // 128 is the protocol's default, so only another size needs announcing. The
            // announcement itself must still be cut with the old size, so the writer switches
            // after it is written.
            sendControl(SetChunkSize, quint32(m_config.chunkSize));
            m_writer.setChunkSize(m_config.chunkSize);
        }
        emit established();
        if (!self || m_dead || rest.isEmpty())
            return;
    }

    QList<Message> messages;
    const bool ok = m_parser.feed(rest.isEmpty() ? QByteArrayView(data) : QByteArrayView(rest), messages);
    // Messages completed before a parse error are still delivered; only then does the error end
    // the session.
    for (Message& m : messages) {
        handle(m);
        if (!self || m_dead)
            return;
    }
    if (!ok)
        return fail(QStringLiteral("bad chunk stream: ") + m_parser.error(), false);

    // Acknowledges once a full window has arrived since the last report. Counting in 64 bits keeps
    // the comparison correct beyond 4 GiB, while the value sent wraps to 32 bits. A window of 0,
    // or none announced, means no acknowledgements.
    if (m_ackWindow > 0 && m_received - m_lastAck >= m_ackWindow) {
        m_lastAck = m_received;
        sendControl(Acknowledgement, quint32(m_received));
    }
    // The timer runs only while a message is partly received. Completing some message restarts it,
    // but mere bytes do not, so a peer trickling one message cannot extend its time.
    if (!m_parser.hasPartialMessage())
        m_messageTimer.stop();
    else if (!messages.isEmpty() || !m_messageTimer.isActive())
        m_messageTimer.start(m_config.messageTimeoutMs);
}

// Acts on one complete message. Failing or emitting may leave the session dead or deleted, so
// callers check before going on.
void Session::handle(Message& m)
{
    switch (m.type) {
    // Nothing to do at this level. The peer's acknowledgements do not steer sending either; pump()
    // goes by the transport's pending bytes.
    case SetChunkSize:
    case AbortMessage:
    case Acknowledgement:
    case SharedObjectAmf0:
    case SharedObjectAmf3:
        return;
    case WindowAckSize:
        if (m.payload.size() >= 4)
            m_ackWindow = readBE32(m.payload.constData());
        return;
    case SetPeerBandwidth:
        if (m.payload.size() >= 4) {
            const quint32 w = readBE32(m.payload.constData());
            // Answer only a changed value, so a peer repeating the same bandwidth gets no further
            // replies.
            if (w != m_peerBandwidth) {
                m_peerBandwidth = w;
                sendControl(WindowAckSize, w);
            }
        }
        return;
    case UserControl: {
        if (m.payload.size() < 2)
            return fail(QStringLiteral("short user control message"), false);
        const quint16 ev = quint16((quint8(m.payload[0]) << 8) | quint8(m.payload[1]));
        // An event without a full four-byte value counts as having value 0.
        const quint32 v = m.payload.size() >= 6 ? readBE32(m.payload.constData() + 2) : 0;
        if (ev == PingRequest)
            sendUserControl(PingResponse, v);
        else if (ev != PingResponse)
            emit userControl(ev, v);
        return;
    }
    case AudioMessage:
    case VideoMessage:
        emit media(m.type, m.streamId, m.timestamp, m.payload);
        return;
    case DataAmf0:
    case DataAmf3: {
        QString handler, error;
        QVariantList args;
        if (!decodeData(m, m_config.amfLimits, &handler, &args, &error))
            return fail(QStringLiteral("bad data message: ") + error, false);
        emit dataMessage(m.streamId, m.timestamp, handler, args);
        return;
    }
    case CommandAmf0:
    case CommandAmf3: {
        QString name, error;
        double tid = 0;
        QVariant object;
        QVariantList args;
        if (!decodeCommand(m, m_config.amfLimits, &name, &tid, &object, &args, &error))
            return fail(QStringLiteral("bad command message: ") + error, false);
        emit command(m.streamId, name, tid, object, args, m.type == CommandAmf3 ? amf::Version::Amf3 : amf::Version::Amf0);
        return;
    }
    case AggregateMessage: {
        // FLV-tag-like sub-messages with their own timestamps, each followed by a back pointer.
        QPointer<Session> self(this);
        const QByteArray& p = m.payload;
        qsizetype pos = 0;
        quint32 base = 0;
        bool first = true;
        // Each entry is an 11-byte header, the body and 4 trailing bytes, so a 20-byte body
        // advances pos by 35. The trailing bytes must be present but their value is not read, and
        // fewer than 11 bytes left at the end are ignored.
        while (pos + 11 <= p.size()) {
            const uchar* h = reinterpret_cast<const uchar*>(p.constData()) + pos;
            Message sub;
            sub.type = h[0];
            const quint32 size = (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
            // The low 24 bits of the timestamp come first and its high byte last.
            const quint32 ts = (quint32(h[7]) << 24) | (quint32(h[4]) << 16) | (quint32(h[5]) << 8) | h[6];
            if (first)
                base = ts, first = false;
            // Refusing an aggregate inside an aggregate keeps the recursion into handle() one
            // level deep.
            if (pos + 11 + qsizetype(size) + 4 > p.size() || sub.type == AggregateMessage)
                return fail(QStringLiteral("bad aggregate message"), false);
            sub.streamId = m.streamId;
            // Entry times count relative to the first entry: with an outer timestamp of 5000,
            // entries at 1000 and 1040 come out as 5000 and 5040. Unsigned arithmetic keeps this
            // right across a wrap.
            sub.timestamp = m.timestamp + (ts - base);
            sub.payload = p.mid(pos + 11, size);
            pos += 11 + size + 4;
            if (sub.type != AudioMessage && sub.type != VideoMessage && sub.type != DataAmf0 && sub.type != DataAmf3)
                return fail(QStringLiteral("bad aggregate message"), false);
            handle(sub);
            if (!self || m_dead)
                return;
        }
        return;
    }
    default:
        return fail(QStringLiteral("unknown message type %1").arg(m.type), false);
    }
}

void Session::sendMessage(const Message& m)
{
    if (m_dead || !m_transport)
        return;
    // The direct path is open only while nothing waits on the same chunk stream, otherwise a small
    // message would overtake or split an earlier one. On another chunk stream it may go between
    // slices, so a ping need not wait for a large video frame.
    if (m.payload.size() <= kSliceBytes && !m_queues.contains(m.csid)) {
        m_out.clear();
        m_writer.write(m, m_out);
        writeOut();
        return;
    }
    auto& q = m_queues[m.csid];
    // A chunk stream is listed in m_turns exactly once while its queue is non-empty; pump() relies
    // on this when it takes the first entry of the queue.
    if (q.isEmpty())
        m_turns.append(m.csid);
    q.append(Outgoing{m, 0});
    m_queuedBytes += m.payload.size();
    pump();
}

void Session::writeOut()
{
    m_transport->write(m_out);
    if (m_out.capacity() > (1 << 20))
        m_out = QByteArray();
}

// One slice per chunk stream in turn, while the transport is below its mark (or everything,
// when closing). A slice is whole chunks, so the peer's parser sees well-formed interleaving.
void Session::pump(bool all)
{
    // A write may make the transport report sent at once, which calls pump() again while the loop
    // below still works on the queues. The outer loop picks up whatever was added.
    if (m_pumping)
        return;
    m_pumping = true;
    const qint64 mark = m_transport && m_transport->isTunnel() ? kTunnelHighWater : kSocketHighWater;
    while (!m_dead && m_transport && !m_turns.isEmpty() && (all || m_transport->pendingBytes() < mark)) {
        const quint32 csid = m_turns.takeFirst();
        auto it = m_queues.find(csid);
        Outgoing& o = it->first();
        const qsizetype before = o.sent;
        m_out.clear();
        o.sent = m_writer.write(o.m, m_out, o.sent, kSliceBytes);
        m_queuedBytes -= o.sent - before;
        // Greater or equal also finishes a message with an empty payload, which had nothing to
        // send but its header.
        if (o.sent >= o.m.payload.size())
            it->removeFirst();
        if (it->isEmpty())
            m_queues.erase(it);
        else
            m_turns.append(csid);
        // Write only after the bookkeeping: if the transport fails during the write, shutDown()
        // clears the queues, and neither o nor it may be used afterwards.
        writeOut();
    }
    m_pumping = false;
}

qint64 Session::pendingBytes() const { return m_queuedBytes + (m_transport ? m_transport->pendingBytes() : 0); }

void Session::sendControl(quint8 type, quint32 value) { sendMessage(controlMessage(type, value)); }
void Session::sendUserControl(quint16 event, quint32 value) { sendMessage(userControlMessage(event, value)); }

bool Session::encoded(const amf::Writer& w, const QString& name)
{
    if (w.ok())
        return true;
    m_lastError = QStringLiteral("\"%1\": %2").arg(name, w.error());
    return false;
}

namespace {
// A value of a command or data message: under AMF3 each one goes behind the switch marker.
void writeValue(amf::Writer& w, const QVariant& v, amf::Version enc)
{
    if (enc == amf::Version::Amf3)
        w.writeSwitchToAmf3(v);
    else
        w.write(v, amf::Version::Amf0);
}

// AMF3 command and data messages start with a zero byte.
QByteArray payloadOf(const amf::Writer& w, amf::Version enc)
{
    return enc == amf::Version::Amf3 ? QByteArray(1, '\0') + w.data() : w.data();
}
} // namespace

bool Session::sendCommand(quint32 streamId, const QString& name, double tid, const QVariant& object,
                          const QVariantList& args, amf::Version enc)
{
    // The name and transaction id are AMF0 in both encodings; only the object and arguments follow
    // enc.
    amf::Writer w;
    w.write(name, amf::Version::Amf0);
    w.write(tid, amf::Version::Amf0);
    if (enc == amf::Version::Amf3 && !object.isValid())
        w.write(QVariant(), amf::Version::Amf0); // no command object: a plain null
    else
        writeValue(w, object, enc);
    for (const QVariant& a : args)
        writeValue(w, a, enc);
    Message m;
    m.streamId = streamId;
    m.type = enc == amf::Version::Amf3 ? CommandAmf3 : CommandAmf0;
    m.payload = payloadOf(w, enc);
    m.csid = csidFor(streamId, m.type);
    sendMessage(m);
    return encoded(w, name);
}

// Shares its chunk stream with the commands of the same stream, so data and commands keep their
// sending order.
bool Session::sendData(quint32 streamId, const QString& handler, const QVariantList& args, amf::Version enc, quint32 timestamp)
{
    amf::Writer w;
    w.write(handler, amf::Version::Amf0);
    for (const QVariant& a : args)
        writeValue(w, a, enc);
    Message m;
    m.streamId = streamId;
    m.timestamp = timestamp;
    m.type = enc == amf::Version::Amf3 ? DataAmf3 : DataAmf0;
    m.payload = payloadOf(w, enc);
    m.csid = csidFor(streamId, m.type);
    sendMessage(m);
    return encoded(w, handler);
}

void Session::sendMedia(quint8 type, quint32 streamId, quint32 timestamp, const QByteArray& body)
{
    Message m;
    m.type = type;
    m.streamId = streamId;
    m.timestamp = timestamp;
    m.payload = body;
    m.csid = csidFor(streamId, type);
    sendMessage(m);
}

// Reads until the end of the view, always as AMF0, since AMF3 values sit behind a switch marker.
// On an error out keeps the values read so far, which the callers discard.
static bool readValues(QByteArrayView view, const amf::Limits& limits, QVariantList* out, QString* error)
{
    amf::Reader r(view, limits);
    while (!r.atEnd()) {
        QVariant v = r.read(amf::Version::Amf0);
        if (!r.ok()) {
            *error = r.error();
            return false;
        }
        out->append(std::move(v));
    }
    return true;
}

// The values of a command or data message, the first of them its name.
static bool readNamedValues(const Message& m, const amf::Limits& limits, QVariantList* values, QString* error,
                            const QString& missingName)
{
    QByteArrayView view(m.payload);
    // The zero byte is skipped only when present, so peers that leave it out are understood too.
    // There is no ambiguity: a name is an AMF0 string, whose marker is 2, while 0 marks a number.
    if ((m.type == CommandAmf3 || m.type == DataAmf3) && !view.isEmpty() && view[0] == '\0')
        view = view.sliced(1);
    if (!readValues(view, limits, values, error))
        return false;
    if (values->isEmpty() || values->first().typeId() != QMetaType::QString) {
        *error = missingName;
        return false;
    }
    return true;
}

// Splits the values into name, transaction id, command object and the rest. Missing ones get
// defaults: ["play", 0, null, "cam"] gives args ["cam"], while ["play"] alone gives id 0, an
// invalid object and no args.
bool Session::decodeCommand(const Message& m, const amf::Limits& limits, QString* name, double* tid, QVariant* object,
                            QVariantList* args, QString* error)
{
    QVariantList values;
    if (!readNamedValues(m, limits, &values, error, QStringLiteral("no command name")))
        return false;
    *name = values[0].toString();
    *tid = values.size() > 1 ? values[1].toDouble() : 0;
    *object = values.size() > 2 ? values[2] : QVariant();
    *args = values.size() > 3 ? values.mid(3) : QVariantList();
    return true;
}

bool Session::decodeData(const Message& m, const amf::Limits& limits, QString* handler, QVariantList* args, QString* error)
{
    QVariantList values;
    if (!readNamedValues(m, limits, &values, error, QStringLiteral("no handler name")))
        return false;
    *handler = values[0].toString();
    // Data messages carry no transaction id or object, so everything after the handler name is an
    // argument.
    values.removeFirst();
    *args = std::move(values);
    return true;
}

} // namespace rtmp
