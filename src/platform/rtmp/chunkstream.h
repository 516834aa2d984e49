#pragma once

// The RTMP chunk stream without any I/O: bytes in, messages out, and back. Both ends keep the
// per-chunk-stream header state that the four header forms compress against.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace rtmp {

enum MessageType : quint8 {
    SetChunkSize = 1,
    AbortMessage = 2,
    Acknowledgement = 3,
    UserControl = 4,
    WindowAckSize = 5,
    SetPeerBandwidth = 6,
    AudioMessage = 8,
    VideoMessage = 9,
    DataAmf3 = 15,
    SharedObjectAmf3 = 16,
    CommandAmf3 = 17,
    DataAmf0 = 18,
    SharedObjectAmf0 = 19,
    CommandAmf0 = 20,
    AggregateMessage = 22,
};

enum UserControlEvent : quint16 {
    StreamBegin = 0,
    StreamEof = 1,
    StreamDry = 2,
    SetBufferLength = 3,
    StreamIsRecorded = 4,
    PingRequest = 6,
    PingResponse = 7,
};

struct Message
{
    quint8 type = 0;
    quint32 streamId = 0;
    quint32 timestamp = 0;
    quint32 csid = 3; // chunk stream id, 2..65599
    QByteArray payload;
};

constexpr int kMaxChunkSize = 65536;

struct ChunkLimits
{
    qint32 maxMessageSize = 16 * 1024 * 1024;
    qint64 maxPendingBytes = 64 * 1024 * 1024; // declared sizes of unfinished messages
    int maxChunkStreams = 1024;
};

class ChunkParser
{
public:
    using Limits = ChunkLimits;
    explicit ChunkParser(Limits limits = {})
        : m_limits(limits)
    {}

    // Parses what it can; complete messages are appended to out. Set Chunk Size and Abort take
    // effect here (and are delivered too). After an error, feed() does nothing and returns false.
    bool feed(QByteArrayView data, QList<Message>& out);
    QString error() const { return m_error; }
    int chunkSize() const { return m_chunkSize; }
    bool hasPartialMessage() const { return m_pendingDeclared > 0; }
    qsizetype bufferedBytes() const { return m_buf.size() - m_pos; }

private:
    struct State
    {
        quint32 timestamp = 0;
        quint32 delta = 0;
        quint32 length = 0;
        quint32 streamId = 0;
        quint8 type = 0;
        bool extended = false;
        bool started = false; // a header has been seen
        QByteArray partial;
        bool inMessage = false;
    };
    bool fail(const QString& e);
    // Returns 1 for a chunk parsed, 0 for more input needed, -1 for an error.
    int parseChunk(QList<Message>& out);

    Limits m_limits;
    QByteArray m_buf; // unparsed input kept between feeds
    qsizetype m_pos = 0;
    const char* m_src = nullptr; // what parseChunk reads during feed: m_buf or the input
    qsizetype m_srcLen = 0;
    int m_chunkSize = 128;
    qint64 m_pendingDeclared = 0;
    QHash<quint32, State> m_states;
    QString m_error;
};

class ChunkWriter
{
public:
    void setChunkSize(int size) { m_chunkSize = size; } // after sending Set Chunk Size
    int chunkSize() const { return m_chunkSize; }
    // Appends the message's chunks to out, with the smallest header form its chunk stream allows.
    void write(const Message& m, QByteArray& out) { write(m, out, 0, m.payload.size()); }
    // Part of a message, so other chunk streams can go between its pieces: whole chunks from
    // payload offset `from` (0 starts the message with its header), about maxBytes of payload
    // and at least one chunk. Returns the offset reached. A started message is finished before
    // its chunk stream carries another.
    qsizetype write(const Message& m, QByteArray& out, qsizetype from, qsizetype maxBytes);

private:
    struct State
    {
        bool valid = false;
        quint32 timestamp = 0;
        quint32 delta = 0;
        quint32 length = 0;
        quint32 streamId = 0;
        quint8 type = 0;
    };
    int m_chunkSize = 128;
    QHash<quint32, State> m_states;
};

// Helpers for the protocol control messages.
Message controlMessage(quint8 type, quint32 value);
Message setPeerBandwidthMessage(quint32 window, quint8 limitType);
Message userControlMessage(quint16 event, quint32 value);
quint32 readBE32(const char* p);

} // namespace rtmp
