/*
 * Turns a byte stream into RTMP messages and back, by way of chunks that let several messages
 * interleave. feed() calls parseChunk() until more bytes are needed; the state per chunk stream
 * holds the last header, since shorter headers leave fields out, and the part of a message
 * gathered so far. write() mirrors this with a state of its own, from which it picks the shortest
 * header the receiver can complete. A parser or writer must therefore handle everything sent in
 * its direction, in order.
 */
#include "platform/rtmp/chunkstream.h"

namespace rtmp {

namespace {
inline quint32 be24(const uchar* p) { return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2]; }
inline quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}
// The message stream id is little-endian in RTMP, unlike the timestamp and length fields.
inline quint32 le32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline void putBE24(QByteArray& o, quint32 v)
{
    o.append(char(v >> 16));
    o.append(char(v >> 8));
    o.append(char(v));
}
inline void putBE32(QByteArray& o, quint32 v)
{
    o.append(char(v >> 24));
    o.append(char(v >> 16));
    o.append(char(v >> 8));
    o.append(char(v));
}
inline void putLE32(QByteArray& o, quint32 v)
{
    o.append(char(v));
    o.append(char(v >> 8));
    o.append(char(v >> 16));
    o.append(char(v >> 24));
}
} // namespace

quint32 readBE32(const char* p) { return be32(reinterpret_cast<const uchar*>(p)); }

// Failure is permanent: the first error is kept and feed() refuses later input. The result is
// false, so the callers' conditional yields -1.
bool ChunkParser::fail(const QString& e)
{
    if (m_error.isEmpty())
        m_error = e;
    m_buf.clear();
    m_pos = 0;
    m_states.clear();
    return false;
}

bool ChunkParser::feed(QByteArrayView data, QList<Message>& out)
{
    if (!m_error.isEmpty())
        return false;
    // With nothing left over, chunks are parsed straight from the input and only the
    // unfinished tail is kept.
    const bool direct = m_pos == m_buf.size();
    if (direct) {
        m_buf.clear();
        m_pos = 0;
        m_src = data.data();
        m_srcLen = data.size();
    } else {
        m_buf.append(data.data(), data.size());
        m_src = m_buf.constData();
        m_srcLen = m_buf.size();
    }
    // A positive result means one chunk was consumed, 0 that the next one is incomplete, and a
    // negative one that the parser failed.
    for (;;) {
        const int r = parseChunk(out);
        if (r < 0)
            return false;
        if (r == 0)
            break;
    }
    if (direct) {
        // m_src points into the caller's data, so the tail is copied before feed() returns.
        m_buf = QByteArray(m_src + m_pos, m_srcLen - m_pos);
        m_pos = 0;
    } else if (m_pos > 0 && m_pos * 2 >= m_buf.size()) {
        // Drop consumed bytes once they are the larger part, so copying stays linear.
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    m_src = nullptr;
    m_srcLen = 0;
    return true;
}

// Nothing is consumed until a whole chunk is there: returning 0 leaves m_pos alone, and the same
// chunk is parsed again from its first byte when more data comes.
int ChunkParser::parseChunk(QList<Message>& out)
{
    const qsizetype avail = m_srcLen - m_pos;
    if (avail < 1)
        return 0;
    const uchar* p = reinterpret_cast<const uchar*>(m_src) + m_pos;
    const int fmt = p[0] >> 6;
    // The values 0 and 1 announce one or two more id bytes: the first form covers 64 to 319, the
    // second reaches 64 + 255 + 256 * 255 = 65599.
    quint32 csid = p[0] & 0x3f;
    qsizetype n = 1;
    if (csid == 0) {
        if (avail < 2)
            return 0;
        csid = 64 + p[1];
        n = 2;
    } else if (csid == 1) {
        if (avail < 3)
            return 0;
        csid = 64 + p[1] + 256 * quint32(p[2]);
        n = 3;
    }
    // Form 0 carries timestamp, length, type and stream id, 3 + 3 + 1 + 4 bytes; the later forms
    // drop fields from the end.
    static const int headerLen[4] = {11, 7, 3, 0};
    const int hl = headerLen[fmt];
    if (avail < n + hl)
        return 0;

    auto it = m_states.find(csid);
    if (it == m_states.end()) {
        if (fmt != 0)
            return fail(QStringLiteral("chunk of stream %1 without a full header first").arg(csid)) ? 1 : -1;
        if (m_states.size() >= m_limits.maxChunkStreams)
            return fail(QStringLiteral("too many chunk streams")) ? 1 : -1;
        it = m_states.insert(csid, State());
    }
    State& s = *it;
    // A state may have been inserted while its first chunk was still incomplete, so started, not
    // mere presence, tells whether there is a header to inherit.
    if (fmt != 0 && !s.started)
        return fail(QStringLiteral("chunk of stream %1 without a full header first").arg(csid)) ? 1 : -1;

    const uchar* h = p + n;
    quint32 tsField = 0;
    quint32 length = s.length;
    quint8 type = s.type;
    quint32 streamId = s.streamId;
    bool extended = false;
    if (fmt <= 2) {
        tsField = be24(h);
        extended = tsField == 0xffffff;
    }
    if (fmt <= 1) {
        length = be24(h + 3);
        type = h[6];
    }
    if (fmt == 0)
        streamId = le32(h + 7);
    // Form 3 has no timestamp field to hold the 0xffffff mark, so the last header on this stream
    // decides whether four more bytes follow.
    if (fmt == 3)
        extended = s.extended;
    qsizetype pos = n + hl;
    if (extended) {
        if (avail < pos + 4)
            return 0;
        const quint32 ext = be32(p + pos);
        pos += 4;
        if (fmt <= 2)
            tsField = ext;
        else if (!s.inMessage)
            tsField = ext; // a new message in form 3 repeats its delta here
    } else if (fmt == 3) {
        tsField = s.delta;
    }

    const bool newMessage = !s.inMessage;
    if (!newMessage && fmt != 3)
        return fail(QStringLiteral("new header on chunk stream %1 inside a message").arg(csid)) ? 1 : -1;
    if (newMessage && qint64(length) > m_limits.maxMessageSize)
        return fail(QStringLiteral("message of %1 bytes is above the limit").arg(length)) ? 1 : -1;

    const quint32 have = newMessage ? 0 : quint32(s.partial.size());
    // A message of 300 bytes at chunk size 128 arrives as bodies of 128, 128 and 44.
    const quint32 body = qMin<quint32>(quint32(m_chunkSize), length - have);
    if (avail < pos + qsizetype(body))
        return 0;

    if (newMessage) {
        // Counts declared lengths, not received bytes, because each message started reserves its
        // full length below.
        if (m_pendingDeclared + length > m_limits.maxPendingBytes)
            return fail(QStringLiteral("unfinished messages exceed %1 bytes").arg(m_limits.maxPendingBytes)) ? 1 : -1;
        if (fmt == 0) {
            s.timestamp = tsField;
            // In RTMP a form 3 message right after a form 0 one takes that timestamp as its delta,
            // so it is stored here too.
            s.delta = tsField;
        } else {
            s.delta = tsField;
            s.timestamp += tsField;
        }
        s.length = length;
        s.type = type;
        s.streamId = streamId;
        s.extended = extended;
        s.started = true;
        s.inMessage = true;
        s.partial.clear();
        s.partial.reserve(length);
        m_pendingDeclared += length;
    }
    s.partial.append(reinterpret_cast<const char*>(p + pos), body);
    m_pos += pos + body;

    if (quint32(s.partial.size()) < s.length)
        return 1;

    Message m;
    m.type = s.type;
    m.streamId = s.streamId;
    m.timestamp = s.timestamp;
    m.csid = csid;
    m.payload = std::move(s.partial);
    s.partial = QByteArray();
    s.inMessage = false;
    m_pendingDeclared -= s.length;

    if (m.type == SetChunkSize) {
        if (m.payload.size() < 4)
            return fail(QStringLiteral("short Set Chunk Size")) ? 1 : -1;
        const quint32 size = readBE32(m.payload.constData()) & 0x7fffffff;
        if (size < 1 || size > quint32(kMaxChunkSize))
            return fail(QStringLiteral("chunk size %1 out of range").arg(size)) ? 1 : -1;
        // Applies from the next chunk on, even within the same feed().
        m_chunkSize = int(size);
    } else if (m.type == AbortMessage) {
        if (m.payload.size() < 4)
            return fail(QStringLiteral("short Abort")) ? 1 : -1;
        auto a = m_states.find(readBE32(m.payload.constData()));
        // The aborted message gives back its declared length, so the pending sum matches the
        // messages still open.
        if (a != m_states.end() && a->inMessage) {
            m_pendingDeclared -= a->length;
            a->inMessage = false;
            a->partial = QByteArray();
        }
    }
    out.append(std::move(m));
    return 1;
}

// Writes whole chunks until maxBytes is reached and returns the new offset, to be passed as from
// next time. With 300 bytes, chunk size 128 and maxBytes 200, the first call returns 256 and the
// second 300. A message must be finished before another starts on its chunk stream.
qsizetype ChunkWriter::write(const Message& m, QByteArray& out, qsizetype from, qsizetype maxBytes)
{
    State& s = m_states[m.csid];
    const quint32 length = quint32(m.payload.size());
    auto basic = [&](int f) {
        if (m.csid < 64) {
            out.append(char((f << 6) | m.csid));
        } else if (m.csid < 64 + 256) {
            out.append(char(f << 6));
            out.append(char(m.csid - 64));
        } else {
            // The low byte goes first: id 400 leaves 336, sent as 0x50 then 0x01.
            out.append(char((f << 6) | 1));
            out.append(char((m.csid - 64) & 0xff));
            out.append(char((m.csid - 64) >> 8));
        }
    };
    quint32 done = quint32(qBound<qsizetype>(0, from, length));
    const quint32 end = quint32(qMin<qsizetype>(length, qsizetype(done) + qMax<qsizetype>(maxBytes, 1)));
    out.reserve(out.size() + (end - done) + 16 + ((end - done) / quint32(m_chunkSize) + 1) * 8);
    if (from <= 0) {
        int fmt = 0;
        quint32 tsField = m.timestamp;
        // A delta can't be negative, so a timestamp that goes back needs the full header again.
        if (s.valid && s.streamId == m.streamId && m.timestamp >= s.timestamp) {
            // For messages of equal length and type at 1000, 1040 and 1080 the forms are 0, 2 and
            // 3: the delta 40 first differs from the stored 1000, then matches.
            const quint32 delta = m.timestamp - s.timestamp;
            tsField = delta;
            if (s.length == length && s.type == m.type)
                fmt = delta == s.delta ? 3 : 2;
            else
                fmt = 1;
        }
        const bool extended = tsField >= 0xffffff;
        basic(fmt);
        if (fmt <= 2)
            putBE24(out, extended ? 0xffffff : tsField);
        if (fmt <= 1) {
            putBE24(out, length);
            out.append(char(m.type));
        }
        if (fmt == 0)
            putLE32(out, m.streamId);
        if (extended)
            putBE32(out, tsField);
        s.valid = true;
        s.timestamp = m.timestamp;
        s.delta = tsField;
        s.length = length;
        s.type = m.type;
        s.streamId = m.streamId;
    } else if (done < length) {
        // A continuation after other chunk streams' chunks: a type 3 header on this one.
        basic(3);
        // The parser expects the extended value again after a form 3 header, and delta holds what
        // the message's first header sent.
        if (s.delta >= 0xffffff)
            putBE32(out, s.delta);
    }

    const char* data = m.payload.constData();
    for (;;) {
        const quint32 body = qMin<quint32>(quint32(m_chunkSize), length - done);
        out.append(data + done, body);
        done += body;
        if (done >= length || done >= end)
            break;
        basic(3);
        if (s.delta >= 0xffffff)
            putBE32(out, s.delta);
    }
    return done;
}

Message controlMessage(quint8 type, quint32 value)
{
    Message m;
    m.type = type;
    // RTMP reserves chunk stream 2 for protocol control messages.
    m.csid = 2;
    putBE32(m.payload, value);
    return m;
}

Message setPeerBandwidthMessage(quint32 window, quint8 limitType)
{
    Message m = controlMessage(SetPeerBandwidth, window);
    m.payload.append(char(limitType));
    return m;
}

Message userControlMessage(quint16 event, quint32 value)
{
    Message m;
    m.type = UserControl;
    m.csid = 2;
    // Two bytes of event type come before the four of the value, so the payload is six bytes.
    m.payload.append(char(event >> 8));
    m.payload.append(char(event));
    putBE32(m.payload, value);
    return m;
}

} // namespace rtmp
