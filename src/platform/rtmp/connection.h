#pragma once

// Client role of RTMP: one Connection to an application of a server, streams on it, remote
// calls both ways. Everything runs on the thread that owns the Connection, driven by its event
// loop; no call blocks.
//
//   rtmp::Connection c;
//   c.setClient(&callbacks);        // the server's calls land on its Q_INVOKABLE methods
//   QObject::connect(&c, &rtmp::Connection::status, ...);
//   c.open(QUrl("rtmpe://host/kite7/s2"), {2, compUid, "base", mode, realId, authKey, sid});
//   ... on "NetConnection.Connect.Success":
//   c.call("sendMessage", [](const QVariant& reply) { ... }, {roomId, message, key});
//   c.call("checkBandwidth", {}, {});           // no responder: transaction id 0, no reply
//   rtmp::Stream* s = c.createStream();          // usable at once; commands wait for the id
//   s->play("mp4:trans/x.f4v");  s->publish("name", "live");  s->sendVideo(ts, tagBody);
//
// Status codes of the connection: "NetConnection.Connect.Success", ".Closed" (the peer or the
// network ended an established connection, or close() was called after success), ".Failed"
// (never got connected: DNS, TCP, TLS, handshake, time-out), ".Rejected" (the server refused;
// info holds the whole information object, e.g. info["application"] == "ban"). After Closed,
// Failed or Rejected the connection can be opened again. transportError() is emitted before
// Closed/Failed when the cause was the network (an I/O or network error, not a refusal).
//
// Calls from the server are invoked by name on the client object (or on the object the resolver
// names for the call): a Q_INVOKABLE method whose
// parameters are QVariant (missing arguments come as invalid QVariant), other types the
// arguments convert to, or one QVariantList that takes all arguments. Its return value is sent
// back as "_result". An unknown name or unusable arguments are answered with "_error" and kept
// in lastError().
//
// Data messages on a stream (send(handler, args)) are invoked the same way on the stream's
// client object (return values are dropped) and are always emitted as data().

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

#include "platform/amf/amf.h"
#include "platform/rtmp/endpoint.h"
#include "platform/rtmp/status.h"

namespace rtmp {

class Session;
class Stream;

using Responder = std::function<void(const QVariant&)>;

class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    void setOptions(const Options& options); // applies to the next open()
    Options options() const;
    void setObjectEncoding(amf::Version v); // AMF0 (default) or AMF3, for the next open()
    amf::Version objectEncoding() const;
    void setClient(QObject* client); // not owned
    QObject* client() const;
    // Where a call from the server goes when several objects share the work: the object that
    // handles a call name, null for a name nobody handles. Takes precedence over client().
    using Resolver = std::function<QObject*(const QString& name)>;
    void setResolver(Resolver resolver);

    // Connects: the command object is built from the URL (app, tcUrl, flashVer, objectEncoding,
    // ...) and connectArgs follow it in order. An open connection is closed first (silently).
    void open(const QUrl& url, const QVariantList& connectArgs = {});
    // Ends the connection. Emits "NetConnection.Connect.Closed" when it was connected; a
    // connect still under way ends silently.
    void close();
    bool isConnected() const;
    QUrl url() const;
    Endpoint endpoint() const; // the transport actually used (after any upgrade)

    // A remote call. With onResult the call waits for "_result" (onResult gets its value) or
    // "_error" (onError gets the information object). Without responders, transaction id 0 and
    // no reply is expected. Ignored while not connected (recorded in lastError()).
    void call(const QString& name, Responder onResult, const QVariantList& args = {}, Responder onError = {});

    // A new stream owned by this connection (deleted later when the connection ends, without a
    // status of its own, or by Stream::close()). Usable at once: play, publish, send, pause and
    // seek wait until the server has given the stream its id; audio and video sent before that
    // are dropped. Returns nullptr while not connected. onReady runs once the id is there; a
    // refused createStream gives the stream the status "NetStream.Failed".
    Stream* createStream(std::function<void(Stream*)> onReady = {});
    QList<Stream*> streams() const;

    QString lastError() const;

signals:
    void status(const rtmp::Status& status);
    void transportError(const QString& message);

private:
    friend class Stream;
    struct Private;
    std::unique_ptr<Private> d;
};

class Stream : public QObject
{
    Q_OBJECT
public:
    ~Stream() override;

    Connection* connection() const;
    quint32 id() const; // 0 until the server has answered createStream
    bool isReady() const;

    void setClient(QObject* client); // data handlers by name ("onMetaData", netplay handlers)
    QObject* client() const;

    // start: -2 live or recorded, -1 live only, >= 0 recorded from that position (ms);
    // len: -1 to the end, 0 one frame, > 0 that many ms.
    void play(const QString& name, double start = -2, double len = -1, bool reset = true);
    // type: "live", "record" or "append".
    void publish(const QString& name, const QString& type = QStringLiteral("live"));
    void sendAudio(quint32 timestamp, const QByteArray& body);
    void sendVideo(quint32 timestamp, const QByteArray& body);
    // A data message (type 18, or 15 under AMF3) with a handler name and arguments; also on a
    // stream that publishes nothing else.
    void send(const QString& handler, const QVariantList& args = {});
    void pause(bool paused, double positionMs = 0);
    void seek(double positionMs);
    // Closes the stream on the server (closeStream, deleteStream) and deletes this object later.
    void close();

signals:
    void ready();
    void status(const rtmp::Status& status);
    void audio(quint32 timestamp, const QByteArray& body);
    void video(quint32 timestamp, const QByteArray& body);
    void data(const QString& handler, const QVariantList& args);

private:
    friend class Connection;
    explicit Stream(Connection* c);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rtmp
