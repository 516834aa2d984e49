#pragma once

#include "platform/rtmp/status.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace rtmp {
class Connection;
class Stream;
} // namespace rtmp
namespace media {
class StreamPlayer;
class StreamEncoder;
} // namespace media

// One media stream of the video link: played or published under a name. The real one is an
// rtmp::Stream; tests install links whose streams only record what was asked of them.
//
//   VideoStream* s = link->createStream();     // none while the link is down
//   s->setBufferTime(2);
//   s->attachPlayer(player);                   // its audio and video go to the player
//   s->play("mp4:trans/_definst_<id>.f4v", -2);
//
// A stream lives until close() or until its link makes a new connection; it never outlives
// the link. `volume` is what the slot's sound setting asks of the stream's sound (0 when
// muted); attached players follow it.
class VideoStream : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
public:
    using QObject::QObject;

    // start: -2 live when published, else recorded from its beginning; -1 live only.
    virtual void play(const QString& name, double start = -2) = 0;
    // type: "live", "record" or "append".
    virtual void publish(const QString& name, const QString& type) = 0;
    // Ends the stream on the server; the object goes later.
    virtual void close() = 0;
    virtual bool isClosed() const = 0;
    // Handlers of the stream's data messages (metadata, cue points).
    virtual void setClient(QObject* client) = 0;
    // The stream's sound and pictures into a player, beside any others attached (a room box
    // and a mini box may play one stream); each follows the stream's volume.
    virtual void attachPlayer(media::StreamPlayer* player);
    virtual void detachPlayer(media::StreamPlayer* player);
    // An encoder's tags onto the stream (none detaches).
    virtual void attachEncoder(media::StreamEncoder* encoder) = 0;
    // A played recording: holds or goes on, and moves to a position in ms (play's start is
    // in ms too).
    virtual void pause(bool paused) { Q_UNUSED(paused) }
    virtual void seek(double positionMs) { Q_UNUSED(positionMs) }
    // A data message on the stream, in the link's object encoding (a stream may carry only
    // these).
    virtual void send(const QString& handler, const QVariantList& args)
    {
        Q_UNUSED(handler)
        Q_UNUSED(args)
    }
    // The RTMP stream itself, none for test streams.
    virtual rtmp::Stream* rtmpStream() const { return nullptr; }

    double bufferTime() const { return m_bufferTime; }
    void setBufferTime(double seconds) { m_bufferTime = seconds; }
    double volume() const { return m_volume; }
    void setVolume(double v);
    QList<media::StreamPlayer*> players() const;

signals:
    void status(const rtmp::Status& status);
    void volumeChanged();

protected:
    QList<QPointer<media::StreamPlayer>> m_players;

private:
    double m_bufferTime = 0.1;
    double m_volume = 1;
};

// The object that answers a played stream's data messages (metadata, cue points, bandwidth
// reports) by doing nothing, so that none of them is an error.
class NConnectionClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static NConnectionClient* instance();
    Q_INVOKABLE void onTimeCoordInfo(const QVariantList&) {}
    Q_INVOKABLE void onMetaData(const QVariantList&) {}
    Q_INVOKABLE void onCuePoint(const QVariantList&) {}
    Q_INVOKABLE void onBWDone(const QVariantList&) {}
    Q_INVOKABLE void FCUnpublish(const QVariantList&) {}
    Q_INVOKABLE QVariant onBWCheck(const QVariantList&) { return 0; }
    Q_INVOKABLE void publish(const QVariantList&) {}
};

// The connection to the video server, as the connector uses it: open and close, remote calls
// both ways, streams. The real one sits on rtmp::Connection; a test installs a factory.
class VideoLink : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(const QVariant&)>;
    using Factory = std::function<VideoLink*(QObject* client, QObject* parent)>;

    using QObject::QObject;

    // A new link whose server calls land on `client` (the installed factory's, else real).
    static VideoLink* create(QObject* client, QObject* parent);
    static void setFactory(Factory factory);

    virtual void open(const QUrl& url) = 0;
    virtual void close() = 0;
    virtual bool isConnected() const = 0;
    virtual QUrl url() const = 0;
    // Ignored while not connected, as the connection does.
    virtual void call(const QString& name, Responder onResult, const QVariantList& args = {}) = 0;
    // None while not connected.
    virtual VideoStream* createStream() = 0;
    // The real connection, none for fakes.
    virtual rtmp::Connection* connection() const { return nullptr; }

signals:
    void status(const rtmp::Status& status);
    // An input/output or network failure (reported before Closed or Failed).
    void transportError(const QString& message);
};
