/*
 * Mixes the sound of many channels into one stereo float stream. Producers push samples into a
 * MixerChannel, which converts them to the mix format and queues them. MixerEngine, on its own
 * thread, has either an audio sink or a timer call MediaMixer::mix(), which drains the channels,
 * clamps the sum and records it for taps. Locks guard the queues, the channel list and the tap
 * rings, while volumes and flags are atomics. Status changes and tap blocks are sent back to the
 * thread the mixer object lives in.
 */
#include "platform/media/mixer.h"

#include "platform/media/codecs.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QJSEngine>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace media {

namespace {
constexpr int kTapRingFrames = 8192;
MediaMixer* g_mixer = nullptr;
bool g_forceSilent = false;
} // namespace

// ---------------------------------------------------------------- MixerChannel

MixerChannel::MixerChannel(QString name)
    : m_name(std::move(name))
{}
MixerChannel::~MixerChannel() = default;

void MixerChannel::setVolume(float volume) { m_volume.store(std::clamp(volume, 0.0f, 1.0f)); }

void MixerChannel::setMuted(bool muted) { m_muted.store(muted); }

void MixerChannel::setPaused(bool paused) { m_paused.store(paused); }

// Gives the newest frames, oldest first, and fewer than asked when fewer have been played. Before
// the first mix m_tapPos is 0, so the still empty ring is not touched.
QVector<float> MixerChannel::tap(int frames) const
{
    std::lock_guard g(m_tapLock);
    frames = int(std::clamp<qint64>(frames, 0, std::min<qint64>(TapFrames, m_tapPos)));
    QVector<float> out(frames * 2);
    for (int i = 0; i < frames; ++i) {
        const size_t at = size_t((m_tapPos - frames + i) % TapFrames) * 2;
        out[i * 2] = m_tapRing[at];
        out[i * 2 + 1] = m_tapRing[at + 1];
    }
    return out;
}

qint64 MixerChannel::tappedFrames() const
{
    std::lock_guard g(m_tapLock);
    return m_tapPos;
}

void MixerChannel::push(const float* samples, size_t frames, qint64 ptsMs)
{
    std::lock_guard g(m_lock);
    // A mark ties a frame position, counted over the channel's whole life, to a media time. It is
    // set before m_written grows, so it points at the first frame of this batch.
    if (ptsMs >= 0)
        m_marks.emplace_back(m_written, ptsMs);
    m_samples.insert(m_samples.end(), samples, samples + frames * 2);
    m_written += qint64(frames);
    // A full queue loses its oldest frames, which then count as read. With a limit of 1000, 1500
    // written and 200 read, 300 frames (600 floats) go and the read position becomes 500.
    const qint64 excess = m_written - m_read.load() - m_maxFrames.load();
    if (excess > 0) {
        m_samples.erase(m_samples.begin(), m_samples.begin() + excess * 2);
        m_read.fetch_add(excess);
    }
}

void MixerChannel::pushInt16(const qint16* samples, int frames, int rate, int channels)
{
    if (frames <= 0 || rate <= 0 || channels < 1 || channels > 2)
        return;
    pushResampled(samples, frames, rate, channels, AV_SAMPLE_FMT_S16);
}

void MixerChannel::pushFloat(const float* samples, int frames, int rate, int channels)
{
    if (frames <= 0 || rate <= 0 || channels < 1 || channels > 2)
        return;
    // Samples already in the mix format skip the resampler.
    if (rate == kMixRate && channels == 2) {
        push(samples, size_t(frames));
        return;
    }
    pushResampled(samples, frames, rate, channels, AV_SAMPLE_FMT_FLT);
}

void MixerChannel::pushResampled(const void* samples, int frames, int rate, int channels, int sampleFormat)
{
    QByteArray out;
    {
        // The lock covers the shared resampler and is released before push(), which takes it
        // again.
        std::lock_guard g(m_lock);
        if (!m_resampler)
            m_resampler = std::make_unique<Resampler>(kMixRate, kMixChannels, AV_SAMPLE_FMT_FLT);
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        const uint8_t* in[1] = {static_cast<const uint8_t*>(samples)};
        m_resampler->convert(in, frames, rate, layout, AVSampleFormat(sampleFormat), out);
    }
    push(reinterpret_cast<const float*>(out.constData()), size_t(out.size()) / (2 * sizeof(float)));
}

qint64 MixerChannel::clockMs() const
{
    std::lock_guard g(m_lock);
    return m_clockMs;
}

qint64 MixerChannel::bufferedMs() const
{
    std::lock_guard g(m_lock);
    return (m_written - m_read.load()) * 1000 / kMixRate;
}

// Positions keep counting up; moving the read position to the write position is what makes the
// queue empty. The clock shows -1 until a new mark is reached.
void MixerChannel::clear()
{
    std::lock_guard g(m_lock);
    m_samples.clear();
    m_marks.clear();
    m_read.store(m_written);
    m_clockMs = -1;
}

// Adds to what is in out and returns the frames used; if the queue runs short, the rest of out
// stays as it was. A paused channel keeps its samples and its clock stands still, whereas a muted
// one is still drained and its clock moves on.
int MixerChannel::mixInto(float* out, int frames, float master)
{
    if (m_paused.load())
        return 0;
    std::lock_guard g(m_lock);
    const qint64 read = m_read.load();
    const int n = int(std::min<qint64>(frames, m_written - read));
    if (n <= 0)
        return 0;
    const float gain = m_muted.load() ? 0.0f : m_volume.load() * master;
    auto it = m_samples.begin();
    {
        // The tap takes samples before the gain, so it shows the sound of a muted channel too.
        // This is the one place where both locks are held: m_lock first, then m_tapLock.
        std::lock_guard t(m_tapLock);
        if (m_tapRing.empty())
            m_tapRing.assign(size_t(TapFrames) * 2, 0.0f);
        auto tapIt = m_samples.begin();
        for (int i = 0; i < n; ++i, ++m_tapPos) {
            const size_t at = size_t(m_tapPos % TapFrames) * 2;
            m_tapRing[at] = *tapIt++;
            m_tapRing[at + 1] = *tapIt++;
        }
    }
    for (int i = 0; i < n * 2; ++i, ++it)
        out[i] += *it * gain;
    m_samples.erase(m_samples.begin(), m_samples.begin() + n * 2);
    const qint64 now = read + n;
    m_read.store(now);
    // The clock follows the newest mark at or before the read position.
    while (m_marks.size() > 1 && m_marks[1].first <= now)
        m_marks.pop_front();
    // A mark at frame 1000 for 5000 ms, read half a second of frames further, gives 5500. With no
    // mark reached yet, the clock keeps its value.
    if (!m_marks.empty() && m_marks.front().first <= now)
        m_clockMs = m_marks.front().second + (now - m_marks.front().first) * 1000 / kMixRate;
    return n;
}

// ---------------------------------------------------------------- engine

class PullDevice : public QIODevice
{
public:
    PullDevice(MediaMixer* mixer, bool int16, QObject* parent)
        : QIODevice(parent)
        , m_mixer(mixer)
        , m_int16(int16)
    {}
    std::function<void()> onRead;

protected:
    // Hands out whole frames, and as many as asked up to the cap even when no channel has sound,
    // because mix() fills gaps with zeros.
    qint64 readData(char* data, qint64 maxlen) override
    {
        const int bytesPerFrame = m_int16 ? 4 : 8;
        const int frames = int(std::min<qint64>(maxlen / bytesPerFrame, 16384));
        if (frames <= 0)
            return 0;
        if (m_int16) {
            m_buf.resize(size_t(frames) * 2);
            m_mixer->mix(m_buf.data(), frames);
            auto* dst = reinterpret_cast<qint16*>(data);
            // mix() has clamped to -1..1, so the result stays within -32767..32767.
            for (size_t i = 0; i < m_buf.size(); ++i)
                dst[i] = qint16(std::lrint(m_buf[i] * 32767.0f));
        } else {
            m_mixer->mix(reinterpret_cast<float*>(data), frames);
        }
        if (onRead)
            onRead();
        return qint64(frames) * bytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    MediaMixer* m_mixer;
    bool m_int16;
    std::vector<float> m_buf;
};

class MixerEngine : public QObject
{
public:
    MixerEngine(MediaMixer* mixer, const QAudioDevice& device)
        : m_mixer(mixer)
        , m_device(device)
    {}

    void start()
    {
        if (m_device.isNull()) {
            runSilent();
            return;
        }
        QAudioFormat format;
        format.setSampleRate(MediaMixer::SampleRate);
        format.setChannelCount(MediaMixer::Channels);
        format.setSampleFormat(QAudioFormat::Float);
        if (!m_device.isFormatSupported(format))
            format.setSampleFormat(QAudioFormat::Int16);
        if (!m_device.isFormatSupported(format)) {
            m_mixer->setStatus(true, QStringLiteral("the sound output takes no 44.1 kHz stereo; playing silent"));
            runSilent();
            return;
        }
        const bool int16 = format.sampleFormat() == QAudioFormat::Int16;
        m_bytesPerFrame = int16 ? 4 : 8;
        m_sink = new QAudioSink(m_device, format, this);
        m_sink->setBufferSize(m_bytesPerFrame * 4096); // about 90 ms
        m_io = new PullDevice(m_mixer, int16, this);
        m_io->onRead = [this] {
            const qint64 queued = m_sink->bufferSize() - m_sink->bytesFree();
            // 4096 queued frames come to 92 ms.
            m_mixer->m_latencyMs.store(int(std::max<qint64>(0, queued) / m_bytesPerFrame * 1000 / MediaMixer::SampleRate));
        };
        m_io->open(QIODevice::ReadOnly);
        QObject::connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::StoppedState && m_sink->error() != QAudio::NoError && !m_timer) {
                m_mixer->setStatus(true, QStringLiteral("the sound output failed; playing silent"));
                runSilent();
            }
        });
        m_sink->start(m_io);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            m_mixer->setStatus(true, QStringLiteral("the sound output cannot be opened; playing silent"));
            runSilent();
            return;
        }
        m_mixer->setStatus(false, QStringLiteral("playing on %1").arg(m_device.description()));
    }

    // The sink goes before the PullDevice it reads from, which lives on as a child of the engine.
    void stop()
    {
        if (m_sink) {
            m_sink->disconnect(this); // no fall-back to silence while closing
            m_sink->stop();
        }
        delete m_sink;
        m_sink = nullptr;
        delete m_timer;
        m_timer = nullptr;
    }

private:
    // Stands in for a sound device by mixing on a timer and dropping the result, so channels still
    // drain and their clocks advance.
    void runSilent()
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            // This can run inside the sink's own stateChanged signal, where deleting it at once
            // would pull it from under its caller.
            m_sink->deleteLater();
            m_sink = nullptr;
        }
        m_mixer->m_latencyMs.store(0);
        m_clock.start();
        m_produced = 0;
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] {
            qint64 due = m_clock.nsecsElapsed() * MediaMixer::SampleRate / 1000000000 - m_produced;
            // After a 3 second gap 132300 frames are due: 88200 are counted as produced without
            // being mixed and 44100 are mixed.
            if (due > MediaMixer::SampleRate) { // the thread slept: do not rush a second of sound
                m_produced += due - MediaMixer::SampleRate;
                due = MediaMixer::SampleRate;
            }
            while (due > 0) {
                const int n = int(std::min<qint64>(due, 4096));
                m_scratch.resize(size_t(n) * 2);
                m_mixer->mix(m_scratch.data(), n);
                m_produced += n;
                due -= n;
            }
        });
        m_timer->start(10);
    }

    MediaMixer* m_mixer;
    QAudioDevice m_device;
    QAudioSink* m_sink = nullptr;
    PullDevice* m_io = nullptr;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_produced = 0;
    int m_bytesPerFrame = 8;
    std::vector<float> m_scratch;
};

// ---------------------------------------------------------------- MediaMixer

MediaMixer* MediaMixer::instance()
{
    if (!g_mixer) {
        // The silent choice is read here, once, so setForceSilent() has to come before the first
        // instance().
        g_mixer = new MediaMixer(g_forceSilent || qEnvironmentVariableIntValue("ZT_MEDIA_SILENT"));
        qAddPostRoutine(&MediaMixer::shutdown);
    }
    return g_mixer;
}

MediaMixer* MediaMixer::create(QQmlEngine*, QJSEngine*)
{
    MediaMixer* m = instance();
    // Without this the QML engine could delete an object that shutdown() also deletes.
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

void MediaMixer::setForceSilent(bool on) { g_forceSilent = on; }

void MediaMixer::shutdown()
{
    delete g_mixer;
    g_mixer = nullptr;
}

// A null device is what tells the engine to run silent.
MediaMixer::MediaMixer(bool forceSilent)
    : m_tapRing(size_t(kTapRingFrames) * 2, 0.0f)
{
    QAudioDevice device;
    if (forceSilent) {
        m_message = QStringLiteral("sound output is off; playing silent");
    } else if (QMediaDevices::audioOutputs().isEmpty()) {
        m_message = QStringLiteral("no sound output device; playing silent");
    } else {
        device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            device = QMediaDevices::audioOutputs().first();
    }
    m_silent = device.isNull();
    m_block.reserve(TapBlockFrames * 2);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("zt-mixer"));
    m_engine = new MixerEngine(this, device);
    m_engine->moveToThread(m_thread);
    m_thread->start(QThread::HighPriority);
    // Queued to the mixer thread, so the sink and timer that start() creates belong to that
    // thread.
    QMetaObject::invokeMethod(m_engine, [e = m_engine] { e->start(); });
}

// The engine is stopped and deleted on its own thread while this call waits, so no mix() can run
// on a mixer that is going away. Called from the mixer thread itself, the wait would not end.
MediaMixer::~MediaMixer()
{
    QMetaObject::invokeMethod(
        m_engine,
        [e = m_engine] {
        e->stop();
        delete e;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// The list keeps weak references, so a channel leaves the mix when its owner lets go; dead entries
// are cleared here.
std::shared_ptr<MixerChannel> MediaMixer::createChannel(const QString& name)
{
    auto ch = std::make_shared<MixerChannel>(name);
    std::lock_guard g(m_channelsLock);
    std::erase_if(m_channels, [](const auto& w) { return w.expired(); });
    m_channels.push_back(ch);
    return ch;
}

// The strong references keep channels alive through a mix without holding the list lock. If an
// owner lets go meanwhile, the channel is destroyed on the mixing thread.
QList<std::shared_ptr<MixerChannel>> MediaMixer::channels() const
{
    QList<std::shared_ptr<MixerChannel>> out;
    std::lock_guard g(m_channelsLock);
    for (const auto& w : m_channels)
        if (auto c = w.lock())
            out.append(c);
    return out;
}

void MediaMixer::setVolume(qreal v)
{
    const float f = float(std::clamp(v, 0.0, 1.0));
    if (f == m_master.load())
        return;
    m_master.store(f);
    emit volumeChanged();
}

// Called from the engine's thread; the change itself is made on the mixer object's thread.
void MediaMixer::setStatus(bool silent, const QString& message)
{
    QMetaObject::invokeMethod(this, [this, silent, message] {
        if (silent == m_silent && message == m_message)
            return;
        m_silent = silent;
        m_message = message;
        emit statusChanged();
    });
}

void MediaMixer::mix(float* out, int frames)
{
    std::fill(out, out + frames * 2, 0.0f);
    const float master = m_master.load();
    for (const auto& ch : channels())
        ch->mixInto(out, frames, master);
    // Clamped after the sum, so loud channels may cancel each other out before anything is cut.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    m_mixed.fetch_add(frames);

    std::lock_guard g(m_tapLock);
    for (int i = 0; i < frames; ++i) {
        const size_t at = size_t(m_tapPos % kTapRingFrames) * 2;
        m_tapRing[at] = out[i * 2];
        m_tapRing[at + 1] = out[i * 2 + 1];
        ++m_tapPos;
        m_block.append(out[i * 2]);
        m_block.append(out[i * 2 + 1]);
        // Blocks have a fixed size whatever the size of the mix calls, and a part-filled one
        // carries over to the next call. The signal gets its own copy because m_block is reused at
        // once.
        if (m_block.size() == TapBlockFrames * 2) {
            QMetaObject::invokeMethod(this, [this, b = m_block] { emit tapBlock(b); });
            m_block.clear();
        }
    }
}

QVector<float> MediaMixer::tap(int frames) const
{
    std::lock_guard g(m_tapLock);
    frames = int(std::clamp<qint64>(frames, 0, std::min<qint64>(kTapRingFrames, m_tapPos)));
    QVector<float> out(frames * 2);
    for (int i = 0; i < frames; ++i) {
        // With 10000 frames mixed and 4 wanted, positions 9996 to 9999 lie in slots 1804 to 1807.
        const size_t at = size_t((m_tapPos - frames + i) % kTapRingFrames) * 2;
        out[i * 2] = m_tapRing[at];
        out[i * 2 + 1] = m_tapRing[at + 1];
    }
    return out;
}

} // namespace media
