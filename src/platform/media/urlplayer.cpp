/*
 * Plays one address at a time with FFmpeg, on a worker thread made anew for each play. play() ends
 * the previous worker, copies the settings and starts the next, which opens the input, chooses
 * streams, then reads and decodes in a loop that waits when it is too far ahead. Sound goes
 * straight to the mixer channel; pictures, errors and properties return as queued calls that are
 * ignored once their generation is outdated. A stop flag and a read deadline shared by both
 * threads break off a blocked read. After the last packet, a timer waits for the queued pictures
 * and sound to run out.
 */
#include "platform/media/urlplayer.h"

#include "platform/media/mixer.h"

#include <QFile>
#include <QPointer>
#include <QElapsedTimer>
#include <QThread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

// Held by the player and by the worker's lambda, so the bare pointer given to FFmpeg's interrupt
// callback stays valid for the worker's whole run.
struct UrlPlayer::Shared
{
    std::atomic<bool> stop{false};
    std::atomic<qint64> deadline{0}; // monotonic ms; 0: no read under way
    QElapsedTimer clock;
    int timeoutMs = 10000;

    // At 2000 ms on the clock with a timeout of 10000 the deadline becomes 12000.
    void arm() { deadline.store(clock.elapsed() + timeoutMs); }
    void disarm() { deadline.store(0); }
    // FFmpeg calls this while it blocks on input; a nonzero result makes it give up. A deadline of
    // 0 leaves only the stop flag to end the wait.
    static int interrupt(void* opaque)
    {
        auto* s = static_cast<Shared*>(opaque);
        const qint64 d = s->deadline.load();
        return s->stop.load() || (d && s->clock.elapsed() > d);
    }
    bool timedOut() const
    {
        const qint64 d = deadline.load();
        return d && clock.elapsed() > d;
    }
};

namespace {

// Outside addresses as error text: no query, no user info.
QString safeUrlText(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

constexpr qint64 kReadAheadMs = 1500;

} // namespace

UrlPlayer::UrlPlayer(QObject* parent)
    : MediaPlayer(parent)
{
    m_live = false;
    m_endCheck.setInterval(50);
    connect(&m_endCheck, &QTimer::timeout, this, &UrlPlayer::checkEnded);
}

UrlPlayer::~UrlPlayer() { finishWorker(); }

void UrlPlayer::setReadTimeout(int ms)
{
    // Below 100 ms is raised to 100. The worker gets its own copy in play(), so a change counts
    // from the next play on.
    ms = std::max(100, ms);
    if (ms == m_readTimeout)
        return;
    m_readTimeout = ms;
    emit readTimeoutChanged();
}

void UrlPlayer::setMaxVideoHeight(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == m_maxVideoHeight)
        return;
    m_maxVideoHeight = pixels;
    emit maxVideoHeightChanged();
}

void UrlPlayer::setVerifyTls(bool on, const QString& caFile)
{
    m_verifyTls = on;
    m_caFile = caFile;
}

// With heights 360, 720, 1080 a cap of 800 gives index 1, and a cap of 240, which none fits, gives
// index 0, the shortest. The strict comparisons keep the first of equal heights. A variant without
// video has height 0 and fits any cap, so it wins only when no taller one fits.
int UrlPlayer::pickVariant(const QList<int>& heights, int maxHeight)
{
    int best = -1;
    int shortest = -1;
    for (int i = 0; i < heights.size(); ++i) {
        const int h = heights.at(i);
        if (shortest < 0 || h < heights.at(shortest))
            shortest = i;
        const bool fits = maxHeight <= 0 || h <= maxHeight;
        if (fits && (best < 0 || h > heights.at(best)))
            best = i;
    }
    return best >= 0 ? best : shortest;
}

// Blocks the caller until the worker has left its loop. The destructor needs this as well, since
// the worker reads m_sharedClock through the player.
void UrlPlayer::finishWorker()
{
    if (!m_thread)
        return;
    m_shared->stop.store(true); // the interrupt callback ends any read at once
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void UrlPlayer::stop()
{
    // The generation goes up first, so calls the worker has already queued are ignored when they
    // arrive. The worker is joined before resetPlayback(), or it could push more sound into the
    // channel just emptied.
    ++m_generation;
    finishWorker();
    m_endCheck.stop();
    resetPlayback();
    clearFrame();
    setState(Idle);
}

void UrlPlayer::checkEnded()
{
    // Reaching the end of the input is not the end of the play: up to a few seconds of pictures
    // and sound may still be queued.
    if (m_eof && videoAheadMs() <= 0 && audioChannel()->bufferedMs() == 0) {
        m_endCheck.stop();
        setState(Ended);
        emit ended();
    }
}

void UrlPlayer::play(const QUrl& url)
{
    stop();
    m_source = url;
    emit sourceChanged();
    m_eof = false;
    if (m_duration) {
        m_duration = 0;
        emit durationChanged();
    }
    if (m_variantHeight || !m_variantHeights.isEmpty()) {
        m_variantHeight = 0;
        m_variantHeights.clear();
        emit variantChanged();
    }
    if (!url.isValid() || url.isEmpty()) {
        setState(Error, QStringLiteral("no address to play"));
        return;
    }
    const QString scheme = url.scheme().toLower();
    // The empty scheme admits a plain file path, which is then treated as local.
    static const QStringList schemes = {"http", "https", "rtmp", "rtmps", "rtmpt", "rtmpe", "rtmpte", "file", ""};
    if (!schemes.contains(scheme)) {
        setState(Error, QStringLiteral("cannot play %1: unsupported address").arg(safeUrlText(url)));
        return;
    }
    setState(Playing);

    // From here on the worker's settings are copied into locals, so setters called during a play
    // do not touch the running worker.
    auto shared = std::make_shared<Shared>();
    shared->clock.start();
    shared->timeoutMs = m_readTimeout;
    m_shared = shared;
    const quint64 gen = m_generation;
    const bool local = url.isLocalFile() || scheme.isEmpty();
    const QByteArray location = local ? QFile::encodeName(url.isLocalFile() ? url.toLocalFile() : url.toString())
                                      : url.toEncoded();
    const QString shown = safeUrlText(url);
    auto channel = audioChannel();
    const int maxHeight = m_maxVideoHeight;
    const bool verifyTls = m_verifyTls && scheme == QLatin1String("https");
    const QByteArray caFile = QFile::encodeName(m_caFile);
    QPointer<UrlPlayer> self(this);

    // For the worker to call: the state changes on the player's thread, and only if no stop or new
    // play has come in between.
    auto fail = [this, gen](const QString& message) {
        QMetaObject::invokeMethod(this, [this, gen, message] {
            if (gen == m_generation)
                setState(Error, message);
        });
    };

    m_thread = QThread::create([=, this] {
        quietFfmpegLog();
        AVFormatContext* fmt = avformat_alloc_context();
        // Set on a context allocated beforehand, so that the opening itself can be interrupted
        // too.
        fmt->interrupt_callback.callback = &Shared::interrupt;
        fmt->interrupt_callback.opaque = shared.get();
        AVDictionary* opts = nullptr;
        // What a playlist names is outside input: local files only for a local play.
        av_dict_set(&opts, "protocol_whitelist",
                    local ? "file" : "http,https,tls,tcp,crypto,hls,rtmp,rtmps,rtmpt,rtmpe,rtmpte,httpproxy", 0);
        // FFmpeg takes this in microseconds: 10000 ms becomes 10000000.
        av_dict_set(&opts, "rw_timeout", QByteArray::number(qint64(shared->timeoutMs) * 1000).constData(), 0);
        if (verifyTls) {
            av_dict_set(&opts, "tls_verify", "1", 0);
            if (!caFile.isEmpty())
                av_dict_set(&opts, "ca_file", caFile.constData(), 0);
        }
        // One deadline covers opening and probing together: with 10000 ms, an opening that takes 7
        // s leaves 3 s for avformat_find_stream_info.
        shared->arm();
        int err = avformat_open_input(&fmt, location.constData(), nullptr, &opts);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&opts);
        auto errorText = [&](int e) {
            if (shared->timedOut())
                return QStringLiteral("no data from %1 within %2 s").arg(shown).arg(shared->timeoutMs / 1000.0);
            return QStringLiteral("cannot play %1: %2").arg(shown, avErrorText(e));
        };
        if (err < 0) {
            // After a stop, the failure is just the interrupt callback's doing and is not
            // reported.
            if (!shared->stop.load())
                fail(errorText(err));
            return; // avformat_open_input frees fmt on failure
        }
        // Probing looks at no more than about 2 s of media, which shortens the wait before a play
        // starts.
        fmt->max_analyze_duration = 2 * AV_TIME_BASE;
        err = avformat_find_stream_info(fmt, nullptr);
        if (err < 0) {
            if (!shared->stop.load())
                fail(errorText(err));
            avformat_close_input(&fmt);
            return;
        }
        shared->disarm();
        int vi = -1;
        int ai = -1;
        if (fmt->nb_programs > 1) {
            // Variants of a playlist: one is kept, the others are discarded and not fetched.
            QList<int> heights;
            for (unsigned p = 0; p < fmt->nb_programs; ++p) {
                int h = 0;
                const AVProgram* prog = fmt->programs[p];
                for (unsigned k = 0; k < prog->nb_stream_indexes; ++k) {
                    const AVStream* st = fmt->streams[prog->stream_index[k]];
                    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                        h = std::max(h, st->codecpar->height);
                }
                // One entry per program, also for those without video, so that an index into
                // heights is an index into fmt->programs.
                heights.append(h);
            }
            const int chosen = pickVariant(heights, maxHeight);
            // The order matters: everything is discarded first, then the chosen program and its
            // first video and first audio stream are turned on again. The list is not empty here,
            // so chosen is a valid index.
            for (unsigned i = 0; i < fmt->nb_streams; ++i)
                fmt->streams[i]->discard = AVDISCARD_ALL;
            for (unsigned p = 0; p < fmt->nb_programs; ++p)
                fmt->programs[p]->discard = int(p) == chosen ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
            const AVProgram* prog = fmt->programs[chosen];
            for (unsigned k = 0; k < prog->nb_stream_indexes; ++k) {
                const int index = int(prog->stream_index[k]);
                const AVMediaType type = fmt->streams[index]->codecpar->codec_type;
                if (type == AVMEDIA_TYPE_VIDEO && vi < 0)
                    vi = index;
                else if (type == AVMEDIA_TYPE_AUDIO && ai < 0)
                    ai = index;
            }
            for (const int index : {vi, ai})
                if (index >= 0)
                    fmt->streams[index]->discard = AVDISCARD_DEFAULT;
            const int height = heights.at(chosen);
            QMetaObject::invokeMethod(self, [self, gen, heights, height] {
                if (self && gen == self->m_generation) {
                    self->m_variantHeights = heights;
                    self->m_variantHeight = height;
                    emit self->variantChanged();
                }
            });
        } else {
            // A negative result means there is no such stream, which matches the -1 of the other
            // branch in the tests below.
            vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            ai = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        }
        VideoDecoder video;
        video.setThreads(2);
        AudioDecoder audio;
        if (vi >= 0 && !video.open(fmt->streams[vi]->codecpar, fmt->streams[vi]->time_base))
            fail(QStringLiteral("cannot play the video of %1: %2").arg(shown, video.errorString()));
        if (ai >= 0 && !audio.open(fmt->streams[ai]->codecpar, fmt->streams[ai]->time_base))
            fail(QStringLiteral("cannot play the sound of %1: %2").arg(shown, audio.errorString()));
        if (!video.isOpen() && !audio.isOpen()) {
            // Where a stream exists but its decoder did not open, the message was already sent
            // above.
            if (vi < 0 && ai < 0)
                fail(QStringLiteral("cannot play %1: no sound or picture in it").arg(shown));
            avformat_close_input(&fmt);
            return;
        }
        // From microseconds to milliseconds: 90500000 becomes 90500. FFmpeg's mark for an unknown
        // duration is negative and gives 0.
        const qint64 duration = fmt->duration > 0 ? fmt->duration / 1000 : 0;
        QMetaObject::invokeMethod(self, [self, gen, duration] {
            if (self && gen == self->m_generation && duration != self->m_duration) {
                self->m_duration = duration;
                emit self->durationChanged();
            }
        });

        AVPacket* pkt = av_packet_alloc();
        qint64 decoded = 0;
        qint64 lastVideoPts = -1;
        qint64 firstVideoPts = -1;
        auto postVideo = [&](QList<DecodedVideo>&& frames) {
            if (frames.isEmpty())
                return;
            decoded += frames.size();
            for (const auto& f : frames) {
                // Decoded pictures are tracked by their highest time, which the loop below
                // compares with the playback clock.
                lastVideoPts = std::max(lastVideoPts, f.pts);
                if (firstVideoPts < 0)
                    firstVideoPts = f.pts;
            }
            QMetaObject::invokeMethod(self, [self, gen, frames = std::move(frames), decoded]() mutable {
                if (self && gen == self->m_generation)
                    self->acceptVideo(std::move(frames), decoded);
            });
        };
        bool ok = true;
        while (!shared->stop.load()) {
            // Read ahead only so far past what is being shown or heard.
            const qint64 clock = m_sharedClock.load();
            // Until the clock runs (negative), the first picture's time stands in for it: first
            // 5000 and last 6600 are 1600 ms apart, over 1500, so reading pauses.
            const bool videoFull = video.isOpen() && lastVideoPts >= 0
                                   && lastVideoPts - (clock >= 0 ? clock : firstVideoPts) > kReadAheadMs;
            const bool audioFull = audio.isOpen() && channel->bufferedMs() > kReadAheadMs;
            // Full sound alone does not pause reading while video has room, because the next
            // pictures may lie behind more sound packets. The short sleep leads back to the stop
            // test of the loop.
            if (videoFull || (audioFull && !video.isOpen()) || (audioFull && videoFull)) {
                QThread::msleep(10);
                continue;
            }
            // The upper bound for that case: over 6000 ms of buffered sound, reading waits even if
            // pictures are short.
            if (audioFull && channel->bufferedMs() > 4 * kReadAheadMs) {
                QThread::msleep(10);
                continue;
            }
            // Armed for the single read only, so that time spent sleeping above does not count as
            // silence of the peer.
            shared->arm();
            err = av_read_frame(fmt, pkt);
            shared->disarm();
            // A failed read with the input at its end counts as a normal end, whatever the error
            // code. fmt->pb is null for formats that do their own input, hence the test.
            if (err == AVERROR_EOF || (err < 0 && fmt->pb && avio_feof(fmt->pb) && !shared->timedOut()))
                break;
            if (err < 0) {
                if (!shared->stop.load())
                    fail(errorText(err));
                ok = false;
                break;
            }
            if (pkt->stream_index == vi && video.isOpen()) {
                QList<DecodedVideo> out;
                video.decodePacket(pkt, out);
                postVideo(std::move(out));
            } else if (pkt->stream_index == ai && audio.isOpen()) {
                QList<DecodedAudio> out;
                audio.decodePacket(pkt, out);
                for (const auto& a : out)
                    channel->push(a.samples.data(), a.samples.size() / 2, a.pts);
            }
            // Needed for packets of other streams too, since each successful read hands over a new
            // reference.
            av_packet_unref(pkt);
        }
        if (ok && !shared->stop.load()) {
            QList<DecodedVideo> out;
            // The decoder may still hold pictures back for reordering; flushing brings out the
            // last ones.
            video.flush(out);
            postVideo(std::move(out));
            // Queued after the last pictures, so acceptVideo has had them before m_eof lets
            // checkEnded() look for the end.
            QMetaObject::invokeMethod(self, [self, gen] {
                if (self && gen == self->m_generation) {
                    self->m_eof = true;
                    self->m_endCheck.start();
                }
            });
        }
        av_packet_free(&pkt);
        avformat_close_input(&fmt);
    });
    m_thread->setObjectName(QStringLiteral("zt-urlplayer"));
    m_thread->start();
}

} // namespace media
