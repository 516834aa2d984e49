#include "platform/media/rtmpmedia.h"

#include "platform/media/encoder.h"
#include "platform/media/flv.h"
#include "platform/media/streamplayer.h"
#include "platform/rtmp/connection.h"

#include <memory>

namespace media {

namespace {
const QString kReset = QStringLiteral("NetStream.Play.Reset");

// The decoder configuration a played stream carried last (AVC and AAC sequence headers). A
// server sends it once, as the play starts: a player bound to the stream later (a second box
// of the same broadcast) decodes nothing without it, so it gets these first.
class StreamHeaders : public QObject
{
public:
    static StreamHeaders* of(rtmp::Stream* stream)
    {
        if (auto* found = stream->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly))
            return static_cast<StreamHeaders*>(found);
        return new StreamHeaders(stream);
    }
    void prime(StreamPlayer* player) const
    {
        if (!m_video.body.isEmpty())
            player->pushVideo(m_video.timestamp, m_video.body);
        if (!m_audio.body.isEmpty())
            player->pushAudio(m_audio.timestamp, m_audio.body);
    }

private:
    struct Header
    {
        quint32 timestamp = 0;
        QByteArray body;
    };
    static QString name() { return QStringLiteral("zt-stream-headers"); }
    explicit StreamHeaders(rtmp::Stream* stream)
        : QObject(stream)
    {
        setObjectName(name());
        connect(stream, &rtmp::Stream::video, this, [this](quint32 ts, const QByteArray& body) {
            if (flv::isSequenceHeader(FlvTag{FlvTag::Video, ts, body}))
                m_video = {ts, body};
        });
        connect(stream, &rtmp::Stream::audio, this, [this](quint32 ts, const QByteArray& body) {
            if (flv::isSequenceHeader(FlvTag{FlvTag::Audio, ts, body}))
                m_audio = {ts, body};
        });
        // A new play brings its own configuration.
        connect(stream, &rtmp::Stream::status, this, [this](const rtmp::Status& s) {
            if (s.code == kReset)
                m_video = m_audio = {};
        });
    }
    Header m_video, m_audio;
};
} // namespace

RtmpMediaLink::RtmpMediaLink(rtmp::Stream* stream)
    : QObject(stream)
{}

RtmpMediaLink* RtmpMediaLink::bindPlayer(rtmp::Stream* stream, StreamPlayer* player)
{
    StreamHeaders* headers = StreamHeaders::of(stream);
    auto* link = new RtmpMediaLink(stream);
    if (player->state() != MediaPlayer::Playing)
        player->start();
    headers->prime(player);
    connect(stream, &rtmp::Stream::audio, link, [player = QPointer(player)](quint32 ts, const QByteArray& body) {
        if (player)
            player->pushAudio(ts, body);
    });
    connect(stream, &rtmp::Stream::video, link, [player = QPointer(player)](quint32 ts, const QByteArray& body) {
        if (player)
            player->pushVideo(ts, body);
    });
    // A new play on the same stream starts a new timeline.
    connect(stream, &rtmp::Stream::status, link, [player = QPointer(player)](const rtmp::Status& s) {
        if (player && s.code == kReset)
            player->start();
    });
    return link;
}

RtmpMediaLink* RtmpMediaLink::bindPublisher(rtmp::Stream* stream, StreamEncoder* encoder)
{
    auto* link = new RtmpMediaLink(stream);
    QPointer<rtmp::Stream> s(stream);
    auto sendMeta = [s](const QVariantMap& values) {
        if (s)
            s->send(QStringLiteral("@setDataFrame"), {QStringLiteral("onMetaData"), values});
    };
    // Joining a running encoder: pictures already on their way refer to earlier ones this
    // stream never carried, so none goes out before the keyframe asked for below.
    auto awaitKey = std::make_shared<bool>(encoder->isRunning());
    connect(encoder, &StreamEncoder::videoTag, link, [s, awaitKey](quint32 ts, const QByteArray& body) {
        if (!s)
            return;
        if (*awaitKey) {
            if (flv::frameType(body) != flv::KeyFrame)
                return;
            const bool config = flv::videoCodec(body) == flv::AVC && body.size() > 1 && body[1] == 0;
            if (!config)
                *awaitKey = false;
        }
        s->sendVideo(ts, body);
    });
    connect(encoder, &StreamEncoder::audioTag, link, [s](quint32 ts, const QByteArray& body) {
        if (s)
            s->sendAudio(ts, body);
    });
    connect(encoder, &StreamEncoder::metaDataChanged, link, sendMeta);
    if (encoder->isRunning()) {
        // Joining a running encoder: metadata now, configuration with the next keyframe.
        if (!encoder->metaData().isEmpty())
            sendMeta(encoder->metaData());
        encoder->requestKeyFrame();
    }
    return link;
}

} // namespace media
