/*
 * Takes FLV tag bodies on the event thread and hands them as queued calls to a worker object that
 * lives on its own decode thread. Decoded pictures come back to the player as queued calls, while
 * decoded sound goes from the worker straight into the mixer channel. Each start and stop raises a
 * generation number that travels with the messages, so work left over from an earlier play is
 * dropped without emptying the queue.
 */
#include "platform/media/streamplayer.h"

#include "platform/media/mixer.h"

#include <QPointer>
#include <QThread>

namespace media {

namespace {
// Video messages waiting for the decoder beyond this are late: skip to the next keyframe.
constexpr int kMaxPendingVideo = 90;
}

class StreamDecodeWorker : public QObject
{
public:
    StreamDecodeWorker(StreamPlayer* player, std::shared_ptr<MixerChannel> channel)
        : m_player(player)
        , m_channel(std::move(channel))
    {}

    std::atomic<int> pendingVideo{0};
    std::atomic<quint64> generation{0};

    void reset(int threads)
    {
        m_video = std::make_unique<VideoDecoder>();
        m_video->setThreads(threads);
        m_audio = std::make_unique<AudioDecoder>();
        m_decoded = 0;
        m_waitKey = false;
        m_reported.clear();
    }

    void video(quint64 gen, quint32 ts, const QByteArray& body)
    {
        // Lowered before the generation test, so that dropped messages leave the count too.
        // fetch_sub returns the old value: with 92 queued, this one included, pending is 91, which
        // is over 90 and starts the skip.
        const int pending = pendingVideo.fetch_sub(1) - 1;
        if (gen != generation.load())
            return;
        const int type = flv::frameType(body);
        // An AVC body whose second byte is 0 is a sequence header. It counts as key so that a new
        // decoder configuration gets through even while frames are being skipped.
        const bool key = type == flv::KeyFrame || (flv::videoCodec(body) == flv::AVC && body.size() > 1 && body[1] == 0);
        if (pending > kMaxPendingVideo && !key)
            m_waitKey = true;
        if (m_waitKey && !key)
            return;
        if (key && type == flv::KeyFrame)
            m_waitKey = false;
        QList<DecodedVideo> out;
        m_video->setOutputSize(m_player->wantedSize());
        if (!m_video->decodeFlv(body, ts, out))
            report(m_video->errorString());
        m_decoded += out.size();
        const QString codec = m_video->codecName();
        // Runs on the player's thread, where a stop or start may have come while the call was
        // queued, hence the second generation test.
        QMetaObject::invokeMethod(m_player, [p = m_player, gen, out = std::move(out), n = m_decoded, codec]() mutable {
            if (gen != p->m_generation)
                return;
            if (codec != p->m_videoCodec) {
                p->m_videoCodec = codec;
                emit p->codecsChanged();
            }
            p->acceptVideo(std::move(out), n);
        });
    }

    void audio(quint64 gen, quint32 ts, const QByteArray& body)
    {
        if (gen != generation.load())
            return;
        QList<DecodedAudio> out;
        if (!m_audio->decodeFlv(body, ts, out))
            report(m_audio->errorString());
        for (const auto& a : out)
            m_channel->push(a.samples.data(), a.samples.size() / 2, a.pts);
        const QString codec = m_audio->codecName();
        if (codec != m_audioCodecSeen) {
            m_audioCodecSeen = codec;
            QMetaObject::invokeMethod(m_player, [p = m_player, codec] {
                p->m_audioCodec = codec;
                emit p->codecsChanged();
            });
        }
    }

private:
    // A damaged message costs that message only; its text is told once per distinct error.
    void report(const QString& message)
    {
        // Only the last text is kept, so errors A, A, B, A are told three times; reset() clears it
        // for a new play.
        if (message == m_reported)
            return;
        m_reported = message;
        QMetaObject::invokeMethod(m_player, [p = m_player, message] { emit p->error(message); });
    }

    StreamPlayer* m_player;
    std::shared_ptr<MixerChannel> m_channel;
    std::unique_ptr<VideoDecoder> m_video;
    std::unique_ptr<AudioDecoder> m_audio;
    qint64 m_decoded = 0;
    bool m_waitKey = false;
    QString m_reported;
    QString m_audioCodecSeen;
};

StreamPlayer::StreamPlayer(QObject* parent)
    : MediaPlayer(parent)
{
    m_live = true;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("zt-decode"));
    // Without a parent, because moveToThread refuses an object that has one; the destructor
    // deletes it.
    m_worker = new StreamDecodeWorker(this, audioChannel());
    m_worker->reset(1);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

StreamPlayer::~StreamPlayer()
{
    // The thread must have ended before the worker is deleted, since the queued calls hold a bare
    // pointer to it.
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void StreamPlayer::setDecoderThreads(int n) { m_decoderThreads = std::max(1, n); }

void StreamPlayer::start()
{
    // Raised before the reset is queued: older messages still ahead of it are skipped, and pushes
    // after this call find fresh decoders because the queue keeps its order.
    const quint64 gen = ++m_generation;
    m_worker->generation.store(gen);
    QMetaObject::invokeMethod(m_worker, [w = m_worker, n = m_decoderThreads] { w->reset(n); });
    resetPlayback();
    m_videoCodec.clear();
    m_audioCodec.clear();
    emit codecsChanged();
    setState(Playing);
}

void StreamPlayer::stop()
{
    m_worker->generation.store(++m_generation);
    resetPlayback();
    clearFrame();
    setState(Idle);
}

void StreamPlayer::pushAudio(quint32 timestamp, const QByteArray& body)
{
    if (state() != Playing)
        return;
    QMetaObject::invokeMethod(m_worker,
                              [w = m_worker, g = m_generation, timestamp, body] { w->audio(g, timestamp, body); });
}

void StreamPlayer::pushVideo(quint32 timestamp, const QByteArray& body)
{
    if (state() != Playing)
        return;
    // Counted before queuing, or the worker could lower the count first.
    m_worker->pendingVideo.fetch_add(1);
    QMetaObject::invokeMethod(m_worker,
                              [w = m_worker, g = m_generation, timestamp, body] { w->video(g, timestamp, body); });
}

void StreamPlayer::pushTag(const FlvTag& tag)
{
    if (tag.type == FlvTag::Audio)
        pushAudio(tag.timestamp, tag.body);
    else if (tag.type == FlvTag::Video)
        pushVideo(tag.timestamp, tag.body);
}

} // namespace media
