#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace media {
class MixerChannel;
}

// Samples of one playing sound: stereo 32-bit floats at 44.1 kHz, left then right.
class SampleSource
{
public:
    virtual ~SampleSource() = default;
    // Copies up to frames stereo samples into out (2 floats a frame), starting at the frame
    // startFrame, or right after the previous extraction when startFrame is -1. Returns the
    // number of frames copied.
    virtual int extract(float* out, int frames, qint64 startFrame) = 0;
};

// The spectrum of everything being played: 512 values, 256 for the left channel then 256
// for the right, rising with loudness. False (with a message) when it may not be read.
class SpectrumSource
{
public:
    virtual ~SpectrumSource() = default;
    virtual bool computeSpectrum(float* out512, int stretchFactor, QString* error) = 0;
};

// The radix-2 transform of 512 points the equalizer measures with; the cells and their
// bit-reversed indexes are made once.
class Fft512
{
public:
    static constexpr int N = 512;
    static constexpr int STAGES = 9;
    Fft512();
    // Replaces the 512 inputs by their magnitudes, in frequency order.
    void magnitudes(float* inout);

private:
    std::array<double, N> m_re{}, m_im{};
    std::array<int, N> m_rev{};
};

// The spectrum of the last frames of interleaved stereo samples: per channel, every
// 2^stretchFactor-th of the last 256 x 2^stretchFactor frames through the transform, the
// first 256 magnitudes, scaled so a full-scale tone gives about 1. Zeros when too short.
void spectrumOfFrames(const float* interleaved, qint64 frames, int stretchFactor, float* out512, Fft512& fft);

// The samples one mixer channel has just played (its own tap), newest last: a player's sound
// alone, whatever the volume it is heard at.
class ChannelSamples : public SampleSource
{
public:
    explicit ChannelSamples(std::weak_ptr<media::MixerChannel> channel)
        : m_channel(std::move(channel))
    {}
    // The latest frames the channel played; startFrame is not used.
    int extract(float* out, int frames, qint64 startFrame) override;

private:
    std::weak_ptr<media::MixerChannel> m_channel;
};

// The spectrum of everything the audio mixer plays, read from its tap.
class MixerSpectrum : public SpectrumSource
{
public:
    static MixerSpectrum* instance();
    bool computeSpectrum(float* out512, int stretchFactor, QString* error) override;

private:
    Fft512 m_fft;
};

// A ring of the most recent mixed samples, fed by the audio mixer's tap. It serves both
// interfaces: the samples in order, and a spectrum of the latest 512 frames of each channel.
class SampleRing : public SampleSource, public SpectrumSource
{
public:
    explicit SampleRing(int capacityFrames = 44100);
    // Appends interleaved stereo frames (2 floats each).
    void push(const float* interleaved, int frames);
    void clear();
    qint64 framesWritten() const { return m_written; }
    int extract(float* out, int frames, qint64 startFrame) override;
    bool computeSpectrum(float* out512, int stretchFactor, QString* error) override;

private:
    std::vector<float> m_buf;
    int m_capacity;
    qint64 m_written = 0;
    qint64 m_readPos = 0;
    Fft512 m_fft;
};

// Band levels of the sound being played: a new measurement every omitFrames frames, eased
// toward on every frame.
class Equalizer : public QObject
{
    Q_OBJECT
public:
    static constexpr int BANDS_MAX = 256;
    static constexpr int SPECTRUM_LENGTH = 256;

    explicit Equalizer(int bands = 8, QObject* parent = nullptr);

    int bands() const { return m_bands; }
    void setBands(int count);
    bool running() const { return m_running; }
    void start();
    void stop();

    // The sound whose samples are measured; without one the spectrum source is used.
    void setSound(SampleSource* sound) { m_sound = sound; }
    // The playing position in ms; when set, the samples are read from there.
    void setSoundChannel(std::function<double()> positionMs) { m_channel = std::move(positionMs); }
    void setSpectrumSource(SpectrumSource* src) { m_spectrum = src; }

    // One frame: counts it, measures on every omitFrames-th, eases, and (with draw) emits render.
    void frameStep(bool draw = false);
    void measure();

    unsigned omitFrames = 4;
    int stretchFactor = 3;
    double easyFactor = 2.62;
    double defaultLevel = 0.001;

    double level() const { return m_level; }
    const std::array<double, BANDS_MAX>& spectrumValues() const { return m_spectrumValues; }
    const std::array<double, BANDS_MAX>& targValues() const { return m_targValues; }
    const std::array<double, BANDS_MAX>& bandWeights() const { return m_bandWeights; }
    // For tests: measured levels taken as they are.
    void setTarget(int band, double v) { m_targValues[size_t(band)] = v; }

    // The random share used for a loud band's flicker (tests make it fixed).
    std::function<double()> random;

signals:
    void render();

private:
    void measureSamples();
    void measureSpectrum();

    int m_bands = 8;
    bool m_running = false;
    quint64 m_frame = 0;
    SampleSource* m_sound = nullptr;
    SpectrumSource* m_spectrum = nullptr;
    std::function<double()> m_channel;
    std::array<double, BANDS_MAX> m_spectrumValues{};
    std::array<double, BANDS_MAX> m_bandWeights{};
    std::array<double, BANDS_MAX> m_targValues{};
    double m_level = 0;
    Fft512 m_fft;
    std::vector<float> m_samples;
};

// The equalizer drawn as bars standing on a baseline at y = maxSize, stepped by the
// stage's frame clock.
class BandEqualizer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int bands READ bands WRITE setBands NOTIFY settingsChanged)
    Q_PROPERTY(qreal maxSize MEMBER m_maxSize NOTIFY settingsChanged)
    Q_PROPERTY(qreal minSize MEMBER m_minSize NOTIFY settingsChanged)
    Q_PROPERTY(qreal bandWidth MEMBER m_bandWidth NOTIFY settingsChanged)
    Q_PROPERTY(qreal gap MEMBER m_gap NOTIFY settingsChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY settingsChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(double level READ level NOTIFY rendered)
    // The player whose sound is measured (a media::MediaPlayer); none: everything played.
    Q_PROPERTY(QObject* sound READ sound WRITE setSound NOTIFY soundChanged)
public:
    explicit BandEqualizer(QQuickItem* parent = nullptr);

    Equalizer* equalizer() { return &m_eq; }
    int bands() const { return m_eq.bands(); }
    void setBands(int n);
    bool running() const { return m_eq.running(); }
    double level() const { return m_eq.level(); }
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    QObject* sound() const { return m_soundObject; }
    void setSound(QObject* player);

    // The bars and the baseline as drawn (the baseline last, when minSize is not 0).
    QList<QRectF> barRects() const;
    static QList<QRectF> barRects(const double* values, int bands, qreal maxSize, qreal minSize, qreal bandWidth, qreal gap);
    void paint(QPainter* painter) override;

signals:
    void settingsChanged();
    void runningChanged();
    void rendered();
    void soundChanged();

private:
    Equalizer m_eq;
    QPointer<QObject> m_soundObject;
    std::unique_ptr<ChannelSamples> m_samples;
    qreal m_maxSize = 50, m_minSize = 1, m_bandWidth = 10, m_gap = 1;
    QColor m_color{0x808080};
};
