#include "platform/media/rtmpmedia.h"

#include "platform/media/encoder.h"
#include "platform/media/streamplayer.h"
#include "platform/rtmp/connection.h"

#include <memory>

namespace media {

RtmpMediaLink::RtmpMediaLink(rtmp::Stream* stream)
    : QObject(stream)
{}

RtmpMediaLink* RtmpMediaLink::bindPlayer(rtmp::Stream* stream, StreamPlayer* player)
{
    auto* link = new RtmpMediaLink(stream);
    if (player->state() != MediaPlayer::Playing)
        player->start();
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
        if (player && s.code == QLatin1String("NetStream.Play.Reset"))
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
