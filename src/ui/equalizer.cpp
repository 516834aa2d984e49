/*
 * Played audio becomes smoothed band levels, drawn as bars. On each frame of the clock a running,
 * visible BandEqualizer steps its Equalizer: at intervals that measures new target levels, and in
 * every step the shown values move part of the way towards them before render() asks for a
 * repaint. Targets come from raw samples when a sound is set, otherwise from a spectrum source
 * such as the mixer. Both ways use Fft512, once over both channels together or once per channel.
 */
#include "ui/equalizer.h"

#include "platform/clock/frameclock.h"
#include "platform/media/mixer.h"
#include "platform/media/player.h"
#include "ui/uicontext.h"

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

// --- FFT ------------------------------------------------------------------------------------

Fft512::Fft512()
{
    // Table of bit-reversed indices, needed because the transform leaves its results in that
    // order. With nine bits, 1 maps to 256 and 3 to 384.
    for (int n = 0; n < N; ++n) {
        int r = 0;
        for (int b = 0; b < STAGES; ++b)
            if (n & (1 << b))
                r |= 1 << (STAGES - 1 - b);
        m_rev[size_t(n)] = r;
    }
}

void Fft512::magnitudes(float* io)
{
    // The samples are real, so the imaginary part starts at zero. The work arrays belong to the
    // object, so one Fft512 cannot serve two calls at the same time.
    for (int n = 0; n < N; ++n) {
        m_re[size_t(n)] = io[n];
        m_im[size_t(n)] = 0;
    }
    // Each stage halves the distance between the paired values and doubles the angle step. With N
    // = 512 the first stage pairs 0 with 256, the second 0 with 128, the last 0 with 1.
    int half = N / 2, span = N / 2, group = N, m = 1;
    for (int stage = 0; stage < STAGES; ++stage) {
        const double theta = m * 2 * M_PI / N;
        const double c = std::cos(theta), s = std::sin(theta);
        for (int g = 0; g < N; g += group) {
            // The factor is turned by theta at each step instead of calling cos and sin again;
            // starting from 1 in every group keeps rounding errors from piling up.
            double wr = 1, wi = 0;
            for (int k = 0; k < half; ++k) {
                const size_t a = size_t(g + k), b = size_t(g + k + span);
                const double ar = m_re[a], ai = m_im[a], br = m_re[b], bi = m_im[b];
                m_re[a] = ar + br;
                m_im[a] = ai + bi;
                const double dr = ar - br, di = ai - bi;
                m_re[b] = dr * wr - di * wi;
                m_im[b] = dr * wi + di * wr;
                const double nwr = wr * c - wi * s;
                wi = wr * s + wi * c;
                wr = nwr;
            }
        }
        half /= 2;
        span /= 2;
        group /= 2;
        m *= 2;
    }
    // Magnitudes replace the input, put back in natural order and not scaled: N samples of 1 give
    // N in the first place.
    for (int n = 0; n < N; ++n)
        io[m_rev[size_t(n)]] = float(std::sqrt(m_re[size_t(n)] * m_re[size_t(n)] + m_im[size_t(n)] * m_im[size_t(n)]));
}

// --- Ring of mixed samples ------------------------------------------------------------------

SampleRing::SampleRing(int capacityFrames)
    : m_buf(size_t(std::max(4096, capacityFrames)) * 2)
    , m_capacity(std::max(4096, capacityFrames))
{}

void SampleRing::push(const float* in, int frames)
{
    for (int i = 0; i < frames; ++i) {
        // m_written counts all frames since the last clear() and is wrapped just for the index.
        // With a capacity of 4096, frame 5000 goes to slot 904, its two channels at 1808 and 1809.
        const size_t at = size_t(m_written % m_capacity) * 2;
        m_buf[at] = in[2 * i];
        m_buf[at + 1] = in[2 * i + 1];
        ++m_written;
    }
}

void SampleRing::clear()
{
    m_written = 0;
    m_readPos = 0;
}

int SampleRing::extract(float* out, int frames, qint64 startFrame)
{
    // A negative start continues where the last extract() ended.
    qint64 from = startFrame >= 0 ? startFrame : m_readPos;
    // With 10000 frames written and room for 4096, the oldest one left is 5904, and a request from
    // 0 starts there. The caller learns just the count, not the shift.
    from = std::max(from, m_written - m_capacity); // older samples are gone
    const int n = int(std::clamp<qint64>(m_written - from, 0, frames));
    for (int i = 0; i < n; ++i) {
        const size_t at = size_t((from + i) % m_capacity) * 2;
        out[2 * i] = m_buf[at];
        out[2 * i + 1] = m_buf[at + 1];
    }
    m_readPos = from + n;
    return n;
}

bool SampleRing::computeSpectrum(float* out512, int stretchFactor, QString* error)
{
    Q_UNUSED(error)
    const int step = 1 << std::clamp(stretchFactor, 0, 6);
    const qint64 need = qint64(Equalizer::SPECTRUM_LENGTH) * step;
    // Too little sound yet counts as silence, not as an error.
    if (m_written < need) {
        std::fill(out512, out512 + 512, 0.0f);
        return true;
    }
    // The newest frames are copied out in a straight row, since they may wrap around the end of
    // the ring and spectrumOfFrames() reads them as one block.
    std::vector<float> last(size_t(need) * 2);
    for (qint64 i = 0; i < need; ++i) {
        const size_t at = size_t((m_written - need + i) % m_capacity) * 2;
        last[size_t(i) * 2] = m_buf[at];
        last[size_t(i) * 2 + 1] = m_buf[at + 1];
    }
    spectrumOfFrames(last.data(), need, stretchFactor, out512, m_fft);
    return true;
}

void spectrumOfFrames(const float* in, qint64 frames, int stretchFactor, float* out512, Fft512& fft)
{
    const int step = 1 << std::clamp(stretchFactor, 0, 6);
    const qint64 need = qint64(Equalizer::SPECTRUM_LENGTH) * step;
    if (frames < need) {
        std::fill(out512, out512 + 512, 0.0f);
        return;
    }
    // Only the newest frames count. One in `step` is used: a stretch factor of 2 takes every
    // fourth frame and so covers four times the duration.
    const float* from = in + (frames - need) * 2;
    for (int ch = 0; ch < 2; ++ch) {
        // The places after the samples stay zero, which pads each channel to the length of the
        // transform.
        float buf[Fft512::N] = {};
        for (int k = 0; k < Equalizer::SPECTRUM_LENGTH; ++k)
            buf[k] = from[size_t(k) * step * 2 + size_t(ch)];
        fft.magnitudes(buf);
        // Just the lower part is kept, as the upper half mirrors it for real input. A full-scale
        // sine over 256 samples peaks near 128, so it comes out near 1.
        for (int k = 0; k < Equalizer::SPECTRUM_LENGTH; ++k)
            out512[ch * 256 + k] = buf[k] / 128.0f;
    }
}

int ChannelSamples::extract(float* out, int frames, qint64 startFrame)
{
    Q_UNUSED(startFrame)
    const auto channel = m_channel.lock();
    // The channel is not kept alive by this object. Once it is gone the answer is 0 frames, and
    // measureSamples() then leaves its targets as they are.
    if (!channel || frames <= 0)
        return 0;
    const QVector<float> played = channel->tap(frames);
    const int n = int(played.size() / 2);
    std::copy(played.constBegin(), played.constEnd(), out);
    return n;
}

MixerSpectrum* MixerSpectrum::instance()
{
    static MixerSpectrum s;
    return &s;
}

bool MixerSpectrum::computeSpectrum(float* out512, int stretchFactor, QString* error)
{
    Q_UNUSED(error)
    const int step = 1 << std::clamp(stretchFactor, 0, 6);
    const QVector<float> mixed = media::MediaMixer::instance()->tap(Equalizer::SPECTRUM_LENGTH * step);
    // The tap holds two floats per frame, hence the half; too few frames give an all-zero
    // spectrum.
    spectrumOfFrames(mixed.constData(), mixed.size() / 2, stretchFactor, out512, m_fft);
    return true;
}

// --- Equalizer ------------------------------------------------------------------------------

Equalizer::Equalizer(int bands, QObject* parent)
    : QObject(parent)
    , m_bands(std::clamp(bands, 0, BANDS_MAX))
{
    random = [] { return QRandomGenerator::global()->generateDouble(); };
    m_samples.resize(size_t(SPECTRUM_LENGTH) * 8 * 2);
    start();
}

void Equalizer::setBands(int count) { m_bands = std::clamp(count, 0, BANDS_MAX); }

void Equalizer::start() { m_running = true; }

void Equalizer::stop()
{
    m_running = false;
    for (int i = 0; i < m_bands; ++i) {
        m_spectrumValues[size_t(i)] = 0;
        m_targValues[size_t(i)] = 0;
        m_bandWeights[size_t(i)] = 0;
    }
    // No frame step follows a stop, so this one signal is what makes the emptied bars appear.
    emit render();
}

void Equalizer::frameStep(bool draw)
{
    ++m_frame;
    // With omitFrames at 3, frames 3, 6 and 9 measure; at 0 nothing is measured.
    if (omitFrames > 0 && m_frame % omitFrames == 0)
        measure();
    double total = 0;
    for (int i = 0; i < m_bands; ++i) {
        double& v = m_spectrumValues[size_t(i)];
        // Covers 1/easyFactor of the remaining distance per frame. With a factor of 4 and a target
        // of 0.8, a band at 0 goes to 0.2, then 0.35.
        v += (m_targValues[size_t(i)] - v) / easyFactor;
        total += v + defaultLevel;
    }
    // Shares of the total that add up to 1: levels 0.3 and 0.1 with a default level of 0 give 0.75
    // and 0.25. A total of zero gives zeros instead of a division by zero.
    for (int i = 0; i < m_bands; ++i)
        m_bandWeights[size_t(i)] = total > 0 ? (m_spectrumValues[size_t(i)] + defaultLevel) / total : 0;
    m_level = m_bands > 0 ? total / m_bands : 0;
    if (draw)
        emit render();
}

void Equalizer::measure()
{
    // Both ways of measuring divide by the band count.
    if (m_bands <= 0)
        return;
    if (m_sound)
        measureSamples();
    else if (m_spectrum)
        measureSpectrum();
}

void Equalizer::measureSamples()
{
    const int step = 1 << stretchFactor;
    const int count = SPECTRUM_LENGTH * step;
    m_samples.resize(size_t(count) * 2);
    // A position of 1000 becomes frame 44100. Without a position, -1 leaves the starting point to
    // the source.
    const qint64 start = m_channel ? qint64(m_channel() * 44.1) : -1;
    // With too few samples the old targets stay, so a short gap does not make the bars drop.
    if (m_sound->extract(m_samples.data(), count, start) < count)
        return;
    float in[Fft512::N];
    double energy = 0;
    for (int k = 0; k < SPECTRUM_LENGTH; ++k) {
        // Left samples fill the first half of the buffer and right ones the second, so a single
        // transform covers both channels.
        in[k] = m_samples[size_t(k * step) * 2];
        in[k + SPECTRUM_LENGTH] = m_samples[size_t(k * step) * 2 + 1];
        energy += double(in[k]) * in[k] + double(in[k + SPECTRUM_LENGTH]) * in[k + SPECTRUM_LENGTH];
    }
    m_fft.magnitudes(in);
    // Whole division: 256 values over 10 bands give 25 each, and the last 6 are not shown.
    const int perBand = SPECTRUM_LENGTH / m_bands;
    // Dividing by the root of the energy takes the loudness out: samples twice as large double
    // both sum and root, and the band stays the same. Silence uses 1 to avoid dividing by zero.
    const double root = energy > 0 ? std::sqrt(energy) : 1.0;
    const double scale = 1.0 / root / 4.0 / perBand;
    for (int b = 0; b < m_bands; ++b) {
        double sum = 0;
        for (int i = b * perBand; i < b * perBand + perBand; ++i)
            sum += in[i];
        double v = sum * scale;
        // A level above 1 lands at random between 0.9 and 1, so loud bands flicker instead of
        // sticking to the top.
        if (v > 1)
            v = 1 - 0.1 * random();
        m_targValues[size_t(b)] = v;
    }
}

void Equalizer::measureSpectrum()
{
    float spec[512];
    QString error;
    if (!m_spectrum->computeSpectrum(spec, stretchFactor, &error)) {
        UiContext::reportError(QStringLiteral("Equalizer.calcSoundMixerComputeSpectrum: ") + error);
        return;
    }
    const int perBand = SPECTRUM_LENGTH / m_bands;
    // The mean over both channels, divided by the root of 2. With 32 values per band, all at 1,
    // the sum 64 gives about 0.71. Loudness is not taken out here, so these bars follow the
    // volume.
    const double k = 0.5 / perBand / std::sqrt(2.0);
    for (int b = 0; b < m_bands; ++b) {
        double sum = 0;
        for (int i = b * perBand; i < b * perBand + perBand; ++i)
            sum += spec[i] + spec[256 + i];
        m_targValues[size_t(b)] = k * sum;
    }
}

// --- Bars -----------------------------------------------------------------------------------

BandEqualizer::BandEqualizer(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_eq(8)
{
    // Without a sound of its own it shows everything being played.
    m_eq.setSpectrumSource(MixerSpectrum::instance());
    connect(&m_eq, &Equalizer::render, this, [this] {
        update();
        emit rendered();
    });
    connect(FrameClock::instance(), &FrameClock::enterFrame, this, [this] {
        // While hidden or stopped the values and the frame count stand still, and they carry on
        // from there.
        if (m_eq.running() && isVisible())
            m_eq.frameStep(true);
    });
    connect(this, &BandEqualizer::settingsChanged, this, [this] { update(); });
}

void BandEqualizer::setBands(int n)
{
    m_eq.setBands(n);
    emit settingsChanged();
}

void BandEqualizer::setSound(QObject* player)
{
    if (m_soundObject == player)
        return;
    m_soundObject = player;
    auto* p = qobject_cast<media::MediaPlayer*>(player);
    // The equalizer holds a plain pointer to the samples object, so it has to let go before that
    // object is destroyed. An object that is no player leaves it unset, and the mixer is shown
    // again.
    m_eq.setSound(nullptr);
    m_samples.reset();
    if (p) {
        m_samples = std::make_unique<ChannelSamples>(p->channel());
        m_eq.setSound(m_samples.get());
    }
    emit soundChanged();
}

void BandEqualizer::start()
{
    m_eq.start();
    emit runningChanged();
}

void BandEqualizer::stop()
{
    m_eq.stop();
    emit runningChanged();
}

QList<QRectF> BandEqualizer::barRects(const double* values, int bands, qreal maxSize, qreal minSize, qreal bandWidth, qreal gap)
{
    QList<QRectF> out;
    for (int i = 0; i < bands; ++i) {
        const qreal h = minSize + (maxSize - minSize) * values[i];
        // y grows downwards, so a bar starts at maxSize - h to stand on the bottom edge. With
        // sizes 20 and 2, a value of 0.5 gives h = 11 and y = 9.
        out.append(QRectF(i * bandWidth, maxSize - h, bandWidth - gap, h));
    }
    // A strip of the minimum height closes the gaps at the foot of the bars: 8 bands of width 5
    // with a gap of 1 make it 39 wide.
    if (minSize != 0)
        out.append(QRectF(0, maxSize - minSize, bands * bandWidth - gap, minSize));
    return out;
}

QList<QRectF> BandEqualizer::barRects() const
{
    return barRects(m_eq.spectrumValues().data(), m_eq.bands(), m_maxSize, m_minSize, m_bandWidth, m_gap);
}

void BandEqualizer::paint(QPainter* p)
{
    for (const QRectF& r : barRects())
        p->fillRect(r, m_color);
}
