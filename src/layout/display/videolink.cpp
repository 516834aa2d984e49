/*
 * Puts the application's link and stream interfaces on top of the RTMP connection.
 * VideoLink::create returns the installed factory's link or a RealLink, whose createStream wraps
 * each RTMP stream in a RealStream. Attaching a player or an encoder creates a separate binding
 * object that the RealStream must delete, while the VideoStream base keeps the player list and
 * passes on volume. The RTMP stream can vanish first, so it is held by a guarded pointer and
 * tested before use.
 */
#include "layout/display/videolink.h"

#include "core/appsettings.h"
#include "platform/media/encoder.h"
#include "platform/media/rtmpmedia.h"
#include "platform/media/streamplayer.h"
#include "platform/rtmp/connection.h"

#include <QHash>

namespace {
VideoLink::Factory g_factory;

class RealStream : public VideoStream
{
public:
    RealStream(rtmp::Stream* s, QObject* parent)
        : VideoStream(parent)
        , m_stream(s)
    {
        connect(s, &rtmp::Stream::status, this, &VideoStream::status);
    }
    ~RealStream() override { unbind(); }

    void play(const QString& name, double start) override
    {
        if (m_stream)
            m_stream->play(name, start);
    }
    void publish(const QString& name, const QString& type) override
    {
        if (m_stream)
            m_stream->publish(name, type);
    }
    void close() override
    {
        // Bindings go first, while the stream they join is still there. The object itself is
        // deleted later from the event loop, so isClosed() can still answer true until then.
        unbind();
        if (m_stream)
            m_stream->close();
        m_stream = nullptr;
        m_closed = true;
        deleteLater();
    }
    bool isClosed() const override { return m_closed || !m_stream; }
    void setClient(QObject* client) override
    {
        if (m_stream)
            m_stream->setClient(client);
    }
    void attachPlayer(media::StreamPlayer* player) override
    {
        // The base class makes the same check, but returning from there would not stop this
        // method: a second binding would replace the first in the hash, and the first could no
        // longer be deleted.
        if (!player || players().contains(player))
            return;
        VideoStream::attachPlayer(player);
        if (m_stream)
            m_playerLinks.insert(player, media::RtmpMediaLink::bindPlayer(m_stream, player));
    }
    void detachPlayer(media::StreamPlayer* player) override
    {
        // For a player that was never attached, take() yields a null pointer and the delete does
        // nothing.
        delete m_playerLinks.take(player).data();
        VideoStream::detachPlayer(player);
    }
    void attachEncoder(media::StreamEncoder* encoder) override
    {
        // The old binding goes before a new one is made, so two encoders never feed the stream
        // through this object. A null encoder stops here, which is how detaching works.
        delete m_encoderLink.data();
        if (encoder && m_stream)
            m_encoderLink = media::RtmpMediaLink::bindPublisher(m_stream, encoder);
    }
    rtmp::Stream* rtmpStream() const override { return m_stream; }
    void pause(bool paused) override
    {
        if (m_stream)
            m_stream->pause(paused);
    }
    void seek(double positionMs) override
    {
        if (m_stream)
            m_stream->seek(positionMs);
    }
    void send(const QString& handler, const QVariantList& args) override
    {
        if (m_stream)
            m_stream->send(handler, args);
    }

private:
    void unbind()
    {
        // Only the bindings are deleted; the players belong to others. Their raw pointers serve
        // purely as hash keys.
        for (const auto& l : std::as_const(m_playerLinks))
            delete l.data();
        m_playerLinks.clear();
        delete m_encoderLink.data();
    }
    QPointer<rtmp::Stream> m_stream;
    QHash<media::StreamPlayer*, QPointer<QObject>> m_playerLinks;
    QPointer<QObject> m_encoderLink;
    bool m_closed = false;
};

class RealLink : public VideoLink
{
public:
    RealLink(QObject* client, QObject* parent)
        : VideoLink(parent)
        , m_conn(new rtmp::Connection(this))
    {
        m_conn->setClient(client);
        // The video server's default object encoding: slides travel as AMF3 byte arrays.
        m_conn->setObjectEncoding(amf::Version::Amf3);
        connect(m_conn, &rtmp::Connection::status, this, &VideoLink::status);
        connect(m_conn, &rtmp::Connection::transportError, this, &VideoLink::transportError);
    }
    void open(const QUrl& url) override
    {
        // Settings are read at each open, so a change takes effect with the next connection. The
        // options have to be set before open() is called.
        const AppSettings& s = AppSettings::get();
        rtmp::Options o = m_conn->options();
        o.caFile = s.caFile;
        o.allowPlain = s.allowPlainTransport;
        m_conn->setOptions(o);
        m_conn->open(url);
    }
    void close() override { m_conn->close(); }
    bool isConnected() const override { return m_conn->isConnected(); }
    QUrl url() const override { return m_conn->url(); }
    void call(const QString& name, Responder onResult, const QVariantList& args) override
    {
        m_conn->call(name, std::move(onResult), args);
    }
    VideoStream* createStream() override
    {
        rtmp::Stream* s = m_conn->createStream();
        // The link is the wrapper's parent, so a stream that is never closed is deleted with the
        // link.
        return s ? new RealStream(s, this) : nullptr;
    }
    rtmp::Connection* connection() const override { return m_conn; }

private:
    rtmp::Connection* m_conn;
};
} // namespace

void VideoStream::attachPlayer(media::StreamPlayer* player)
{
    if (!player || players().contains(player))
        return;
    m_players.append(player);
    // The buffer time is copied once, so setBufferTime must be called before attaching. Volume is
    // also followed later through the signal; naming the player as context ends that connection
    // when the player is destroyed.
    player->setBufferTime(m_bufferTime);
    player->setVolume(m_volume);
    connect(this, &VideoStream::volumeChanged, player, [this, player] { player->setVolume(m_volume); });
}

void VideoStream::detachPlayer(media::StreamPlayer* player)
{
    if (!player)
        return;
    m_players.removeAll(player);
    disconnect(this, &VideoStream::volumeChanged, player, nullptr);
}

QList<media::StreamPlayer*> VideoStream::players() const
{
    QList<media::StreamPlayer*> out;
    // Destroyed players leave null entries in m_players, which are skipped here.
    for (const auto& p : m_players)
        if (p)
            out.append(p);
    return out;
}

NConnectionClient* NConnectionClient::instance()
{
    static NConnectionClient* c = new NConnectionClient;
    return c;
}

void VideoStream::setVolume(double v)
{
    v = qBound(0.0, v, 1.0);
    // qFuzzyCompare works relative to its operands and is unreliable near 0, so both sides are
    // shifted by 1. An unchanged volume emits nothing.
    if (qFuzzyCompare(v + 1, m_volume + 1))
        return;
    m_volume = v;
    emit volumeChanged();
}

VideoLink* VideoLink::create(QObject* client, QObject* parent)
{
    if (g_factory)
        return g_factory(client, parent);
    return new RealLink(client, parent);
}

// Passing an empty function brings back the real link, since create() tests the factory before
// using it.
void VideoLink::setFactory(Factory factory) { g_factory = std::move(factory); }
