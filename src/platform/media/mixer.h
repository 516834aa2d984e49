#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class QQmlEngine;
class QJSEngine;

namespace media {

class Resampler;
class MixerEngine;
class PullDevice;

// One source of sound in the mix: a playing stream or a generated-sound producer. Samples are
// pushed from any thread; the mixer pulls them at 44.1 kHz stereo. Thread-safe.
class MixerChannel
{
public:
    explicit MixerChannel(QString name);
    ~MixerChannel();

    QString name() const { return m_name; }
    void setVolume(float volume); // 0..1
    float volume() const { return m_volume.load(); }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted.load(); }
    // A paused channel keeps its samples and its clock; the mix takes nothing from it.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused.load(); }

    // Interleaved stereo floats at 44.1 kHz; ptsMs, when given, is the stream time of the
    // first frame and drives clockMs().
    void push(const float* samples, size_t frames, qint64 ptsMs = -1);
    // Generated sound at its own rate and channel count (1 or 2), resampled here.
    void pushInt16(const qint16* samples, int frames, int rate, int channels);
    void pushFloat(const float* samples, int frames, int rate, int channels);

    // Stream time of the sample being played, -1 before any timed sample was played.
    qint64 clockMs() const;
    qint64 bufferedMs() const;
    qint64 playedFrames() const { return m_read.load(); }
    // Older samples are dropped past this much buffered sound.
    void setMaxBufferedMs(int ms) { m_maxFrames.store(qint64(ms) * 44100 / 1000); }
    void clear();

    // Mixer side: adds volume-scaled samples into out, returns the frames taken.
    int mixInto(float* out, int frames, float master);

    // The last frames the mix took from this channel, before volume and mute (interleaved
    // stereo, at most TapFrames), for a spectrum of this sound alone.
    static constexpr int TapFrames = 8192;
    QVector<float> tap(int frames) const;
    qint64 tappedFrames() const;

private:
    // Interleaved samples of sampleFormat (an AVSampleFormat), converted to the mix format.
    void pushResampled(const void* samples, int frames, int rate, int channels, int sampleFormat);

    QString m_name;
    std::atomic<float> m_volume{1.0f};
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_paused{false};
    std::atomic<qint64> m_maxFrames{44100 * 10};
    mutable std::mutex m_lock;
    std::deque<float> m_samples;
    std::deque<std::pair<qint64, qint64>> m_marks; // absolute frame index, pts
    std::atomic<qint64> m_read{0};
    qint64 m_written = 0;
    qint64 m_clockMs = -1;
    std::unique_ptr<Resampler> m_resampler;
    mutable std::mutex m_tapLock;
    std::vector<float> m_tapRing;
    qint64 m_tapPos = 0;
};

// The one sound output: every channel mixed into a QAudioSink at 44.1 kHz stereo, on its own
// thread. Without a device it runs silent on a wall-clock pace, so clocks and the tap still move.
class MediaMixer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool silent READ isSilent NOTIFY statusChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(qreal volume READ volume WRITE setVolume NOTIFY volumeChanged)
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;
    static constexpr int TapBlockFrames = 1024;

    static MediaMixer* instance();
    // QML's singleton: the same one instance, owned here.
    static MediaMixer* create(QQmlEngine*, QJSEngine*);
    // Tests: no device is opened even where one exists. Takes effect on the next instance().
    static void setForceSilent(bool on);
    static void shutdown();

    std::shared_ptr<MixerChannel> createChannel(const QString& name);
    QList<std::shared_ptr<MixerChannel>> channels() const;

    bool isSilent() const { return m_silent; }
    QString statusMessage() const { return m_message; }
    qreal volume() const { return m_master.load(); }
    void setVolume(qreal v);
    // Sound queued in the device, not yet heard (players subtract it from the audio clock).
    int outputLatencyMs() const { return m_latencyMs.load(); }

    // The last frames of the mix (interleaved stereo floats, at most 8192 frames).
    Q_INVOKABLE QVector<float> tap(int frames = TapBlockFrames) const;
    qint64 mixedFrames() const { return m_mixed.load(); }

signals:
    void statusChanged();
    void volumeChanged();
    // Each block of TapBlockFrames mixed frames, on the event thread.
    void tapBlock(const QVector<float>& samples);

private:
    explicit MediaMixer(bool forceSilent);
    ~MediaMixer() override;
    friend class MixerEngine;
    friend class PullDevice;
    // Engine side.
    void mix(float* out, int frames);
    void setStatus(bool silent, const QString& message);

    QThread* m_thread = nullptr;
    MixerEngine* m_engine = nullptr;
    mutable std::mutex m_channelsLock;
    std::vector<std::weak_ptr<MixerChannel>> m_channels;
    std::atomic<float> m_master{1.0f};
    std::atomic<int> m_latencyMs{0};
    std::atomic<qint64> m_mixed{0};
    mutable std::mutex m_tapLock;
    std::vector<float> m_tapRing; // 8192 frames
    qint64 m_tapPos = 0; // frames written
    QVector<float> m_block;
    bool m_silent = true;
    QString m_message;
};

} // namespace media
