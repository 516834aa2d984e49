#pragma once

// One RTMP conversation over a transport, shared by the client and server roles: handshake,
// chunk stream, protocol control (chunk size, acknowledgements, window, bandwidth, pings),
// and the AMF framing of command and data messages.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <memory>

#include "platform/amf/amf.h"
#include "platform/rtmp/chunkstream.h"
#include "platform/rtmp/handshake.h"
#include "platform/rtmp/transport.h"

namespace rtmp {

struct SessionConfig
{
    int handshakeTimeoutMs = 10000;
    int idleTimeoutMs = 60000;
    int messageTimeoutMs = 60000;
    int chunkSize = 4096;
    qint32 maxMessageSize = 16 * 1024 * 1024;
    amf::Limits amfLimits;
};

class Session : public QObject
{
    Q_OBJECT
public:
    enum Role { ClientRole, ServerRole };
    // Takes ownership of the transport. A client session starts its handshake when the
    // transport reports opened (or at once when opened is already past: call start()).
    Session(Role role, Transport* transport, const SessionConfig& config, QObject* parent = nullptr);
    ~Session() override;

    void start(); // client: send C0/C1 now
    bool isEstablished() const { return m_established; }
    Transport* transport() const { return m_transport; }

    // Messages of up to 64 KB go out at once. A larger one goes out in slices while the
    // transport has little pending, so other chunk streams' messages (media, calls) pass it;
    // later messages of its own chunk stream wait behind it.
    void sendMessage(const Message& m);
    // Output not yet handed to the network: queued slices and the transport's buffer.
    qint64 pendingBytes() const;
    // A command: name, transaction id, command object, arguments. Under AMF3 as type 17.
    // A value with no AMF form goes out as null (the message still parses); the call then
    // returns false and lastError() names the value. Same for data messages.
    bool sendCommand(quint32 streamId, const QString& name, double tid, const QVariant& object,
                     const QVariantList& args, amf::Version enc);
    bool sendData(quint32 streamId, const QString& handler, const QVariantList& args, amf::Version enc,
                  quint32 timestamp = 0);
    // The last encoding failure of sendCommand or sendData, with the message's name.
    QString lastError() const { return m_lastError; }
    void sendMedia(quint8 type, quint32 streamId, quint32 timestamp, const QByteArray& body);
    void sendUserControl(quint16 event, quint32 value);
    void sendControl(quint8 type, quint32 value);
    // The handshake timer also bounds the wait for the connect exchange; stop it after that.
    void stopHandshakeTimer() { m_handshakeTimer.stop(); }
    // Ends the transport after pending output, queued slices included; no signal follows.
    void close();

    // Decodes the AMF of a command or data message; false with *error on bad input.
    static bool decodeCommand(const Message& m, const amf::Limits& limits, QString* name, double* tid,
                              QVariant* object, QVariantList* args, QString* error);
    static bool decodeData(const Message& m, const amf::Limits& limits, QString* handler, QVariantList* args, QString* error);

signals:
    void established(); // handshake done
    void command(quint32 streamId, const QString& name, double tid, const QVariant& object, const QVariantList& args,
                 amf::Version enc);
    void dataMessage(quint32 streamId, quint32 timestamp, const QString& handler, const QVariantList& args);
    void media(quint8 type, quint32 streamId, quint32 timestamp, const QByteArray& body);
    void userControl(quint16 event, quint32 value);
    // The session has ended: network is true for a transport failure or time-out, false for a
    // peer that closed or broke the protocol. Nothing follows.
    void ended(const QString& reason, bool network);

private:
    void onReceived(const QByteArray& data);
    void handle(Message& m);
    void fail(const QString& reason, bool network);
    // Stops timers and the transport once; false when the session had already ended.
    bool shutDown();
    void onIdleTick();
    bool encoded(const amf::Writer& w, const QString& name);
    void writeOut();
    void pump(bool all = false);

    struct Outgoing
    {
        Message m;
        qsizetype sent = 0; // payload bytes written so far
    };

    Role m_role;
    QPointer<Transport> m_transport;
    SessionConfig m_config;
    handshake::Client m_clientHs;
    handshake::Server m_serverHs;
    QByteArray m_hsBuffer;
    bool m_established = false;
    bool m_dead = false;
    ChunkParser m_parser;
    ChunkWriter m_writer;
    QByteArray m_out;
    QHash<quint32, QList<Outgoing>> m_queues; // by chunk stream: messages behind a large one
    QList<quint32> m_turns; // chunk streams with something queued, in turn
    qint64 m_queuedBytes = 0;
    bool m_pumping = false;
    quint64 m_received = 0;
    quint64 m_lastAck = 0;
    quint32 m_ackWindow = 0; // the peer's window: acknowledge after this many bytes
    quint32 m_peerBandwidth = 0;
    QTimer m_handshakeTimer;
    QTimer m_idleTimer;
    QTimer m_messageTimer;
    bool m_pinged = false;
    QString m_lastError;
};

} // namespace rtmp
