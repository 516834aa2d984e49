#pragma once

#include "platform/rtmp/status.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace rtmp {
class Connection;
class Server;
class ServerStream;
class Stream;
} // namespace rtmp

namespace p2p {

// One stream of a direct link: published open to direct connections, or played from a peer.
// Statuses are those of RTMP streams ("NetStream.Publish.Start", "NetStream.Play.Start",
// "NetStream.Play.StreamNotFound", "NetStream.Play.Failed", "NetStream.Publish.BadName").
class LinkStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void publish(const QString& name) = 0;
    virtual void play(const QString& name) = 0;
    // A data message to every player of a published stream (nothing while none plays).
    virtual void send(const QString& handler, const QVariantList& args) = 0;
    // Handlers of a played stream's data messages, by name.
    virtual void setClient(QObject* client) = 0;
    virtual void setBufferTime(double seconds) { m_bufferTime = seconds; }
    double bufferTime() const { return m_bufferTime; }
    virtual void close() = 0;

signals:
    void status(const rtmp::Status& status);

private:
    double m_bufferTime = 0.1;
};

// A connection to the rendezvous service, which hands out the own peer id and tells where a
// peer's published stream is. The real one (create()) reaches the rendezvous as an RTMP
// application: "rtmfp://host[:port]" becomes "rtmp://host:port/rtmfp" on loopback and
// "rtmps://host:port/rtmfp" elsewhere, so the developer key only travels over TLS or on this
// machine. Its statuses are the connection's ("NetConnection.Connect.Success", ".Failed",
// ".Rejected", ".Closed").
//
// A published stream is served from an RTMP server of the link's own, over TLS with a
// certificate made for this run, whose SHA-256 it registers with the rendezvous beside the
// peer id; a played stream asks the rendezvous for the peer's address and certificate digest
// and connects over TLS pinned to that digest, so only the registered publisher is heard.
// Every wait has a time-out; a direct link that ends after play started reports
// "NetStream.Play.Failed".
class Link : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<Link*(QObject* parent)>;
    using QObject::QObject;

    static Link* create(QObject* parent);
    static void setFactory(Factory factory);

    virtual void connect(const QString& serverAddress, const QString& developerKey) = 0;
    virtual void close() = 0;
    virtual bool isConnected() const = 0;
    virtual QString nearId() const = 0;
    // None while not connected.
    virtual LinkStream* createPublishStream() = 0;
    virtual LinkStream* createPlayStream(const QString& peerId) = 0;

signals:
    void status(const rtmp::Status& status);
};

// The rendezvous address as an RTMP URL (see Link); invalid when it is not "rtmfp://host".
QUrl rendezvousUrl(const QString& serverAddress);

constexpr int kPeerIdHexLength = 64; // 256 bits
bool isPeerId(const QString& id);

} // namespace p2p
