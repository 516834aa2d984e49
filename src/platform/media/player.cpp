/*
 * Decoded pictures wait in a queue, and a 10 ms ticker shows the front one once the clock reaches
 * its timestamp. That clock is a base plus a running wall timer: each new reading of the mixer
 * channel's clock anchors it again, and tick() anchors it where a timeline starts or a live stream
 * must catch up. acceptVideo() fills the queue, tick() drains it, and resetPlayback() clears
 * queue, sound and clock together.
 */
#include "platform/media/player.h"

#include "platform/media/mixer.h"

#include <cmath>

namespace media {

namespace {
constexpr qint64 kAudioStallMs = 300; // past this with no sound heard, wall time drives
constexpr qint64 kJumpMs = 5000; // a timestamp this far off the clock starts a new timeline
constexpr size_t kMaxQueued = 240;
} // namespace

MediaPlayer::MediaPlayer(QObject* parent)
    : VideoFrameSource(parent)
{
    MediaMixer::instance(); // made on the event thread before any worker needs it
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(10);
    connect(&m_ticker, &QTimer::timeout, this, &MediaPlayer::tick);
    m_channel = MediaMixer::instance()->createChannel(objectName());
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setBufferTime(qreal seconds)
{
    seconds = std::max<qreal>(0, seconds);
    // qFuzzyCompare is relative and does not work against 0, so both sides are shifted by 1.
    if (qFuzzyCompare(seconds + 1, m_bufferTime + 1))
        return;
    m_bufferTime = seconds;
    if (m_live)
        m_channel->setMaxBufferedMs(int(seconds * 1000) + 1000);
    emit bufferTimeChanged();
}

void MediaPlayer::setVolume(qreal v)
{
    v = std::clamp<qreal>(v, 0, 1);
    if (qFuzzyCompare(v + 1, m_volume + 1))
        return;
    m_volume = v;
    m_channel->setVolume(float(v));
    emit volumeChanged();
}

void MediaPlayer::setMuted(bool m)
{
    if (m == m_muted)
        return;
    m_muted = m;
    m_channel->setMuted(m);
    emit volumeChanged();
}

void MediaPlayer::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // Pausing folds the elapsed time into the base (2000 with 500 run becomes 2500), and resuming
    // restarts the timer from there.
    if (m_wallRunning) {
        if (paused)
            m_wallBase += m_wall.elapsed();
        else
            m_wall.start();
    }
    m_paused = paused;
    m_channel->setPaused(paused);
    // Without this restart, a pause longer than kAudioStallMs would count as stalled sound.
    if (!paused && m_audioStill.isValid())
        m_audioStill.start();
    emit pausedChanged();
}

std::shared_ptr<MixerChannel> MediaPlayer::audioChannel() { return m_channel; }

void MediaPlayer::setState(State s, const QString& error)
{
    if (s == m_state && error == m_error)
        return;
    m_state = s;
    m_error = error;
    if (s == Playing)
        m_ticker.start();
    emit stateChanged();
    if (s == Error)
        emit this->error(error);
}

void MediaPlayer::resetPlayback()
{
    m_queue.clear();
    m_channel->clear();
    m_channel->setMaxBufferedMs(m_live ? int(m_bufferTime * 1000) + 1000 : 60000);
    m_wallRunning = false;
    m_sharedClock.store(-1);
    // -1 makes the audioLive tests fail until new sound is heard, even if m_audioStill still runs
    // from the last play.
    m_lastAudioClock = -1;
    m_shownAny = false;
    m_lag.reset();
    m_shownPts = -1;
    m_lastPts = -1;
    m_decoded = 0;
    m_dropped = 0;
    emit statsChanged();
}

qint64 LiveLag::arrived(qint64 leadMs)
{
    // The first lead of a window replaces m_least, so the 0 left by reset() never counts as a
    // minimum.
    m_least = m_count == 0 ? leadMs : std::min(m_least, leadMs);
    if (++m_count < WINDOW)
        return 0;
    // A smallest lead of 40 ms gains 30; one of 10 or less gains nothing.
    const qint64 gain = m_least > MARGIN_MS ? m_least - MARGIN_MS : 0;
    reset();
    return gain;
}

void LiveLag::reset()
{
    m_count = 0;
    m_least = 0;
}

void MediaPlayer::acceptVideo(QList<DecodedVideo> frames, qint64 decodedTotal)
{
    m_decoded = decodedTotal;
    const bool audioLive = m_lastAudioClock >= 0 && m_audioStill.isValid() && m_audioStill.elapsed() < kAudioStallMs;
    for (auto& f : frames) {
        // A live stream without sound plays as early as its pictures come.
        if (m_live && !audioLive && m_wallRunning && m_shownAny && !m_paused) {
            if (const qint64 gain = m_lag.arrived(f.pts - (m_wallBase + m_wall.elapsed())))
                m_wallBase += gain;
        }
        m_lastPts = std::max(m_lastPts, f.pts);
        // Pictures arrive in presentation order from the decoder; keep that order.
        m_queue.push_back(std::move(f));
    }
    // The oldest go first; they are already decoded, so no later picture depends on them.
    while (m_queue.size() > kMaxQueued) {
        m_queue.pop_front();
        ++m_dropped;
    }
    if (!m_shownAny)
        tick(); // the first picture goes up at once
}

qint64 MediaPlayer::clockMs()
{
    if (m_paused)
        return m_wallRunning ? m_wallBase : -1;
    const qint64 audio = m_channel->clockMs();
    // The channel clock may stand still between calls, so wall time fills the gaps. A reading of
    // 5000 with 80 ms latency sets the base to 4920, and 12 ms later the clock says 4932.
    if (audio >= 0 && audio != m_lastAudioClock) {
        m_lastAudioClock = audio;
        m_audioStill.start();
        m_wallBase = std::max<qint64>(0, audio - MediaMixer::instance()->outputLatencyMs());
        m_wall.start();
        m_wallRunning = true;
    }
    return m_wallRunning ? m_wallBase + m_wall.elapsed() : -1;
}

qint64 MediaPlayer::time() const
{
    if (m_wallRunning)
        return m_wallBase + (m_paused ? 0 : m_wall.elapsed());
    return std::max<qint64>(0, m_shownPts);
}

qreal MediaPlayer::bufferLength() const
{
    const qint64 now = time();
    const qint64 video = m_lastPts >= 0 ? std::max<qint64>(0, m_lastPts - now) : 0;
    // Sound and pictures cover the same stretch of time, so the longer one counts, not the sum.
    return qreal(std::max(video, m_channel->bufferedMs())) / 1000.0;
}

qint64 MediaPlayer::videoAheadMs() const { return m_queue.empty() ? 0 : m_queue.back().pts - time(); }

void MediaPlayer::tick()
{
    if (m_paused)
        return;
    if (m_queue.empty()) {
        m_sharedClock.store(m_wallRunning ? clockMs() : -1);
        return;
    }
    // Must come before audioLive is worked out, since it updates the two fields that test reads.
    qint64 clock = clockMs();
    const qint64 front = m_queue.front().pts;
    const bool audioLive = m_lastAudioClock >= 0 && m_audioStill.isValid() && m_audioStill.elapsed() < kAudioStallMs;
    // A forward jump restarts the timeline only without live sound, a backward one always: after a
    // picture at 20000, one at 14000 restarts it.
    if (!m_shownAny || clock < 0 || (!audioLive && std::abs(front - clock) > kJumpMs)
        || (m_shownPts >= 0 && front + kJumpMs < m_shownPts)) {
        // Start of a timeline: show at once and let wall time run from here.
        m_wallBase = front;
        m_wall.start();
        m_wallRunning = true;
        m_lag.reset();
        clock = front;
    }
    // With a 0.5 s buffer, a newest picture at 10000 and a clock of 8400 are 1600 apart, over the
    // 1500 limit, so the clock moves to 9500.
    if (m_live && !audioLive && m_queue.back().pts - clock > qint64(m_bufferTime * 1000) + 1000) {
        // A live picture too far behind: catch up rather than keep the delay.
        m_wallBase = m_queue.back().pts - qint64(m_bufferTime * 1000);
        m_wall.start();
        clock = m_wallBase;
    }
    m_sharedClock.store(clock);
    if (m_queue.front().pts > clock)
        return;
    // Only the latest due picture is shown: at clock 100, a queue of 40, 80, 120 drops 40 and
    // shows 80.
    while (m_queue.size() > 1 && m_queue[1].pts <= clock) {
        m_queue.pop_front();
        ++m_dropped;
    }
    DecodedVideo f = std::move(m_queue.front());
    m_queue.pop_front();
    m_shownPts = f.pts;
    // Read before the flag is set, so firstFrame goes out once per reset, after the picture is
    // presented.
    const bool first = !m_shownAny;
    m_shownAny = true;
    presentFrame(f.image, std::move(f.source), f.size.isEmpty() ? f.image.size() : f.size);
    emit statsChanged();
    if (first)
        emit firstFrame();
}

} // namespace media
