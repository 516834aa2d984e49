#pragma once

// Server role of RTMP: listens on TCP, TLS and the HTTP tunnel (HTTP or HTTPS), and hands each
// client to the application by its connect request.
//
//   rtmp::Server server;
//   server.listenTcp(QHostAddress::LocalHost, 0);
//   QObject::connect(&server, &rtmp::Server::connectRequested, [&](rtmp::ServerConnection* c) {
//       if (c->app() != "kite7") return c->reject({{"application", "unknown"}});
//       c->accept();                        // or later, from any event handler
//       QObject::connect(c, &rtmp::ServerConnection::callReceived,
//                        [](const QString& name, const QVariantList& args, rtmp::Reply r) {
//                            r.result(1);   // or r.error({...}), now or later
//                        });
//       c->call("init", [](const QVariant& v) { ... }, {table, version});
//   });
//
// With nothing connected to connectRequested every connect is accepted; with nothing connected
// to callReceived every call is answered with "_error". The calls "releaseStream", "FCPublish",
// "FCUnpublish", "FCSubscribe", "getStreamLength" and "_checkbw" are answered here.
//
// Streams: a client's createStream makes a ServerStream. Its publish and play commands are
// surfaced as publishRequested/playRequested; the application calls accept() or reject(code).
// A Relay does that for you: it forwards each publisher's audio, video and data messages to the
// players of the same name as they arrive, sending the newest metadata and the AVC/AAC
// sequence headers first to a player that joins late.
//
// ServerConnection objects are owned by the Server and deleted (later) after closed().

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "platform/amf/amf.h"
#include "platform/rtmp/status.h"

namespace rtmp {

class ServerConnection;
class ServerStream;
using Responder = std::function<void(const QVariant&)>;

// Answers one call of a client, now or later. Copyable; the first answer counts, later ones and
// answers after the connection closed do nothing. A call without transaction id needs none.
class Reply
{
public:
    Reply() = default;
    void result(const QVariant& value = {}) const;
    void error(const QVariantMap& info) const;
    bool expectsReply() const;

private:
    friend class ServerConnection;
    struct State;
    std::shared_ptr<State> d;
};

struct ServerOptions
{
    int handshakeTimeoutMs = 10000; // handshake, connect command and the accept/reject answer
    int idleTimeoutMs = 60000; // ping after half of it, close after all of it
    int messageTimeoutMs = 60000;
    int chunkSize = 4096;
    qint32 maxMessageSize = 16 * 1024 * 1024;
    int maxStreamsPerConnection = 64;
    amf::Limits amfLimits;
};

class Server : public QObject
{
    Q_OBJECT
public:
    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    void setOptions(const ServerOptions& options);
    ServerOptions options() const;

    // Port 0 lets the system choose; the ports are read back below. False with errorString().
    bool listenTcp(const QHostAddress& address, quint16 port = 0);
    bool listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& ssl);
    // The RTMPT exchange; over HTTPS when ssl is given.
    bool listenTunnel(const QHostAddress& address, quint16 port, const std::optional<QSslConfiguration>& ssl = std::nullopt);
    quint16 tcpPort() const;
    quint16 tlsPort() const;
    quint16 tunnelPort() const;
    QString errorString() const;
    void close(); // stops listening and closes every connection

    QList<ServerConnection*> connections() const; // accepted ones

signals:
    void connectRequested(rtmp::ServerConnection* connection);

private:
    friend class ServerConnection;
    struct Private;
    std::unique_ptr<Private> d;
};

class ServerConnection : public QObject
{
    Q_OBJECT
public:
    ~ServerConnection() override;

    QString app() const; // first path segment of the connect's app, e.g. "kite7"
    QString instance() const; // the rest, or "_definst_" when there is none
    QString tcUrl() const;
    QVariantMap commandObject() const; // the connect command object
    QVariantList connectArgs() const; // the arguments after it, in order
    amf::Version objectEncoding() const;
    QHostAddress peerAddress() const;
    bool isTunnel() const;
    bool isTls() const;
    bool isAccepted() const;

    // The answer to the connect request: "NetConnection.Connect.Success" or
    // "NetConnection.Connect.Rejected" with info merged into the information object.
    void accept(const QVariantMap& info = {});
    void reject(const QVariantMap& info = {});

    // Calls a method of the client. With onResult, its "_result" value or its "_error"
    // information object (onError) comes back; without, nothing is expected.
    void call(const QString& name, Responder onResult, const QVariantList& args = {}, Responder onError = {});
    void close();
    QList<ServerStream*> streams() const;
    void setUserData(const QVariant& v) { m_userData = v; }
    QVariant userData() const { return m_userData; }

signals:
    void callReceived(const QString& name, const QVariantList& args, rtmp::Reply reply);
    void publishRequested(rtmp::ServerStream* stream);
    void playRequested(rtmp::ServerStream* stream);
    void closed();

private:
    friend class Server;
    friend class ServerStream;
    friend class Reply;
    explicit ServerConnection(QObject* parent);
    struct Private;
    std::unique_ptr<Private> d;
    QVariant m_userData;
};

// One stream of a client connection on the server side.
class ServerStream : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Idle, PublishRequested, Publishing, PlayRequested, Playing };
    ~ServerStream() override;

    ServerConnection* connection() const;
    quint32 id() const;
    Mode mode() const;
    QString name() const; // the published or played name
    QString publishType() const; // "live", "record" or "append"
    double playStart() const;
    double playLength() const;

    // Answers the pending publish or play request. accept sends "NetStream.Publish.Start", or
    // stream begin, "NetStream.Play.Reset" (when reset) and "NetStream.Play.Start". reject
    // sends the code given, e.g. "NetStream.Play.StreamNotFound", "NetStream.Publish.BadName".
    void accept();
    void reject(const QString& code, const QString& description = {});

    // To a player (or any stream): media, data and status messages.
    void sendAudio(quint32 timestamp, const QByteArray& body);
    void sendVideo(quint32 timestamp, const QByteArray& body);
    void send(const QString& handler, const QVariantList& args = {});
    void sendStatus(const Status& status);
    // Ends playing: stream EOF and "NetStream.Play.Stop" (e.g. the publisher left).
    void stopPlaying(const QString& description = {});
    // What the connection has yet to hand to the network (a slow player's grows).
    qint64 backlog() const;

signals:
    void audio(quint32 timestamp, const QByteArray& body);
    void video(quint32 timestamp, const QByteArray& body);
    void data(const QString& handler, const QVariantList& args);
    void paused(bool paused, double positionMs);
    void seeked(double positionMs);
    void finished(); // closeStream, deleteStream, unpublish or the connection ended

private:
    friend class ServerConnection;
    ServerStream(ServerConnection* c, quint32 id);
    struct Private;
    std::unique_ptr<Private> d;
};

// Forwards publishers to players of the same name without buffering. Names match without
// their query ("cam.f4v?sig=..." publishes what "cam.f4v" plays). attach() routes a
// connection's publish and play requests here (accepting them); to check a request first,
// connect publishRequested/playRequested yourself and call addPublisher/addPlayer or reject.
// A second publisher of a name in use is refused with "NetStream.Publish.BadName"; a play of a
// name nobody publishes waits for the publisher (live) and gets "NetStream.Play.PublishNotify"
// when it comes; players get "NetStream.Play.UnpublishNotify" when it leaves. Pause and seek
// are answered with "NetStream.Pause.Notify", "NetStream.Unpause.Notify", "NetStream.Seek.Notify".
// A player that cannot keep up (more than PlayerBacklog bytes not yet sent) misses video until
// the next keyframe, and audio while it is twice as far behind; sequence headers and data
// messages always go out.
class Relay : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 PlayerBacklog = 2 * 1024 * 1024;

    explicit Relay(QObject* parent = nullptr);
    ~Relay() override;
    void attach(ServerConnection* connection);
    void addPublisher(ServerStream* stream); // accepts a pending publish request
    void addPlayer(ServerStream* stream); // accepts a pending play request
    bool isPublished(const QString& name) const;
    QStringList publishedNames() const;

signals:
    void published(const QString& name);
    void unpublished(const QString& name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rtmp

Q_DECLARE_METATYPE(rtmp::Reply)
