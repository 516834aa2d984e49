/*
 * Checks the path from sound samples to the bars of the equalizer. Samples come either from a
 * sound that measure() reads directly or from a SpectrumSource such as a ring fed by the mixer; an
 * FFT turns them into target levels per band. frameStep() eases the shown levels towards those
 * targets and measures again every few frames, and BandEqualizer turns the levels into rectangles.
 * Generated tones are used because the band they must light can be calculated.
 */
#include "core/appcontext.h"
#include "platform/media/mixer.h"
#include "ui/equalizer.h"
#include "ui/uicontext.h"

#include <QGuiApplication>
#include <QTest>
#include <cmath>

namespace {

// A sound of generated samples: left and right carry the same tone.
class ToneSound : public SampleSource
{
public:
    // Samples are interleaved, so frame i takes the places 2 * i and 2 * i + 1, and data holds
    // twice as many values as there are frames.
    ToneSound(double freq, int frames, double amp = 0.8)
    {
        data.resize(size_t(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            const float v = float(amp * std::sin(2 * M_PI * freq * i / 44100.0));
            data[size_t(i) * 2] = v;
            data[size_t(i) * 2 + 1] = v;
        }
    }
    // A negative start goes on from where the last read ended, any other start jumps there. Near
    // the end fewer frames than asked are copied, and the return value tells how many.
    int extract(float* out, int frames, qint64 start) override
    {
        const qint64 from = start >= 0 ? start : pos;
        const qint64 total = qint64(data.size() / 2);
        const int n = int(std::clamp<qint64>(total - from, 0, frames));
        std::copy(data.begin() + from * 2, data.begin() + (from + n) * 2, out);
        pos = from + n;
        return n;
    }
    std::vector<float> data;
    qint64 pos = 0;
};

class RefusingSpectrum : public SpectrumSource
{
public:
    bool computeSpectrum(float*, int, QString* error) override
    {
        *error = QStringLiteral("sound may not be read");
        return false;
    }
};

// The comparison is strict, so equal levels give the lowest band, and silence gives band 0.
int highestBand(const Equalizer& eq)
{
    int best = 0;
    for (int b = 1; b < eq.bands(); ++b)
        if (eq.targValues()[size_t(b)] > eq.targValues()[size_t(best)])
            best = b;
    return best;
}

} // namespace

class TestEqualizer : public QObject
{
    Q_OBJECT
private slots:
    // A cosine with 37 whole turns in 512 samples falls exactly on bin 37 and its mirror 512 - 37
    // = 475. Each gets half of the energy sum, 512 / 2 = 256, and the other bins stay near zero.
    // magnitudes() overwrites its input with the result.
    void fftOfACosineHasOnePeak()
    {
        Fft512 fft;
        float in[512];
        for (int n = 0; n < 512; ++n)
            in[n] = float(std::cos(2 * M_PI * 37 * n / 512.0));
        fft.magnitudes(in);
        QVERIFY(std::abs(in[37] - 256.0f) < 0.01f);
        QVERIFY(std::abs(in[512 - 37] - 256.0f) < 0.01f);
        for (int k = 0; k < 512; ++k)
            if (k != 37 && k != 512 - 37)
                QVERIFY2(in[k] < 0.01f, qPrintable(QString::number(k)));
    }

    void sineLightsItsBand_data()
    {
        QTest::addColumn<double>("freq");
        QTest::addColumn<int>("bands");
        // Every 8th sample is read: 256 samples per channel span 2048 frames, so the halves
        // of the 512 input repeat and a tone of f Hz lands in bin 2 * f * 2048 / 44100.
        QTest::newRow("440 Hz, 8 bands") << 440.0 << 8;
        QTest::newRow("1500 Hz, 8 bands") << 1500.0 << 8;
        QTest::newRow("2500 Hz, 32 bands") << 2500.0 << 32;
        QTest::newRow("600 Hz, 128 bands") << 600.0 << 128;
    }
    void sineLightsItsBand()
    {
        QFETCH(double, freq);
        QFETCH(int, bands);
        ToneSound sound(freq, 44100);
        Equalizer eq(bands);
        eq.random = [] { return 0.5; };
        eq.setSound(&sound);
        eq.measure();
        // For 440 Hz this is 40.87, so bin 41; with 8 bands of 32 bins it belongs to band 1. For
        // 2500 Hz it is bin 232, and with 32 bands of 8 bins that is band 29.
        const int bin = int(std::round(2 * freq * 2048 / 44100.0));
        const int perBand = 256 / bands;
        QCOMPARE(highestBand(eq), bin / perBand);
        QVERIFY(eq.targValues()[size_t(bin / perBand)] > 0.05);
    }

    void bandsAreCappedAndShared()
    {
        Equalizer eq(300);
        QCOMPARE(eq.bands(), 256);
        eq.setBands(3);
        QCOMPARE(eq.bands(), 3);
        // Levels of bands that come back into view keep their values.
        eq.setTarget(2, 0.7);
        // Shrinking only hides band 2; its level must still be there when the count grows again.
        eq.setBands(2);
        eq.setBands(3);
        QCOMPARE(eq.targValues()[2], 0.7);
    }

    void silenceAndShortSounds()
    {
        ToneSound quiet(440, 44100, 0.0);
        Equalizer eq(8);
        eq.setSound(&quiet);
        eq.measure();
        for (int b = 0; b < 8; ++b)
            QCOMPARE(eq.targValues()[size_t(b)], 0.0);

        // Fewer than 2048 frames left: the measurement is skipped, easing goes on.
        ToneSound shortTone(440, 3000);
        Equalizer e2(8);
        e2.setSound(&shortTone);
        e2.measure(); // frames 0..2047
        const auto first = e2.targValues();
        // 3000 - 2048 = 952 frames are too few for a measurement, so the old targets stay instead
        // of dropping to zero.
        e2.measure(); // only 952 left
        QCOMPARE(e2.targValues(), first);
        const int b = highestBand(e2);
        double before = e2.spectrumValues()[size_t(b)];
        // A high omitFrames keeps frameStep() from measuring during the loop, so the rise comes
        // from easing alone.
        e2.omitFrames = 1000;
        for (int i = 0; i < 3; ++i) {
            e2.frameStep();
            QVERIFY(e2.spectrumValues()[size_t(b)] > before);
            before = e2.spectrumValues()[size_t(b)];
        }
    }

    void measuresEveryFourthFrameAndEases()
    {
        ToneSound sound(440, 44100 * 2);
        Equalizer eq(8);
        eq.setSound(&sound);
        eq.frameStep();
        eq.frameStep();
        eq.frameStep();
        // The read position shows whether a measurement took place: it stays 0 for three frames
        // and moves by 2048 on the fourth.
        QCOMPARE(sound.pos, qint64(0));
        eq.frameStep();
        QCOMPARE(sound.pos, qint64(2048));
        const int b = highestBand(eq);
        const double target = eq.targValues()[size_t(b)];
        // The first easing step starts from 0 and covers 1 / 2.62 of the way to the target.
        QVERIFY(qAbs(eq.spectrumValues()[size_t(b)] - target / 2.62) < 1e-9);
        double sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += eq.bandWeights()[size_t(i)];
        QVERIFY(qAbs(sum - 1.0) < 1e-9);
        QVERIFY(eq.level() > 0.001);
    }

    void channelPositionChoosesTheSamples()
    {
        ToneSound sound(440, 44100 * 2);
        Equalizer eq(8);
        eq.setSound(&sound);
        eq.setSoundChannel([] { return 1000.0; });
        eq.measure();
        // The channel position is in milliseconds: 1000 ms is frame 44100, and the measurement
        // reads 2048 frames from there.
        QCOMPARE(sound.pos, qint64(44100 + 2048));
    }

    void stopClearsAndDrawsBaseline()
    {
        BandEqualizer bars;
        bars.setProperty("maxSize", 50.0);
        bars.setBands(4);
        Equalizer* eq = bars.equalizer();
        for (int i = 0; i < 4; ++i)
            eq->setTarget(i, 1.0);
        eq->omitFrames = 1000;
        eq->frameStep();
        QVERIFY(bars.barRects().first().height() > 1);
        bars.stop();
        QVERIFY(!bars.running());
        // After stop() each bar is back to its least height of 1. Four bars of 9 at a step of 10
        // end at 39, which is the width of the baseline added as the fifth rectangle.
        const QList<QRectF> rects = bars.barRects();
        QCOMPARE(rects.size(), 5);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rects[i], QRectF(i * 10, 49, 9, 1));
        QCOMPARE(rects.last(), QRectF(0, 49, 39, 1)); // the baseline
        bars.start();
        QVERIFY(bars.running());
    }

    // A level v gives the height 1 + v * 79 for a maximum of 80, so 0.5 becomes 40.5 and even 0
    // leaves a line of 1. The top is 80 minus the height, which keeps the feet of the bars on one
    // line.
    void barsStandOnMaxSize()
    {
        const double v[3] = {0, 0.5, 1};
        const auto r = BandEqualizer::barRects(v, 3, 80, 1, 8, 1);
        QCOMPARE(r[0], QRectF(0, 79, 7, 1));
        QCOMPARE(r[1], QRectF(8, 80 - 40.5, 7, 40.5));
        QCOMPARE(r[2], QRectF(16, 0, 7, 80));
        QCOMPARE(BandEqualizer::barRects(v, 3, 80, 0, 8, 1).size(), 3); // no baseline
    }

    void platformSpectrumAndItsRefusal()
    {
        RefusingSpectrum refusing;
        Equalizer eq(8);
        eq.setTarget(2, 0.4);
        eq.setSpectrumSource(&refusing);
        eq.measure();
        QCOMPARE(AppContext::lastError(), QString("Equalizer.calcSoundMixerComputeSpectrum: sound may not be read"));
        // A refused spectrum is recorded as the last error and leaves the earlier targets alone.
        QCOMPARE(eq.targValues()[2], 0.4);

        // The mixer's tap: a ring of mixed samples serves the spectrum.
        SampleRing ring(8192);
        ToneSound tone(1500, 4096);
        ring.push(tone.data.data(), 4096);
        eq.setSpectrumSource(&ring);
        eq.measure();
        // 256 samples a channel at 44100 / 8 Hz, in a 512-point transform.
        const int bin = int(std::round(1500 * 4096 / 44100.0));
        QCOMPARE(highestBand(eq), bin / 32);
        UiContext::reset();
    }

    void mixerTapFeedsTheBars()
    {
        media::MediaMixer::setForceSilent(true);
        auto channel = media::MediaMixer::instance()->createChannel("tone");
        ToneSound tone(1500, 44100);
        channel->push(tone.data.data(), 44100);
        Equalizer eq(8);
        eq.setSpectrumSource(MixerSpectrum::instance());
        const int band = int(std::round(1500 * 4096 / 44100.0)) / 32;
        // The comma expression measures anew on each poll, because the mixed samples reach the tap
        // only after a while.
        QTRY_VERIFY_WITH_TIMEOUT((eq.measure(), highestBand(eq) == band && eq.targValues()[size_t(band)] > 0.05), 3000);
        // The channel is released before the mixer that created it is shut down.
        channel.reset();
        media::MediaMixer::shutdown();
    }

    // The left samples carry their frame number, so out[0] tells which frame was read. Of 5000
    // frames the last 4096 fit, and the oldest one left is 5000 - 4096 = 904. A start before that
    // is moved up to 904, a negative start goes on at 914, and from 4995 only 5 frames are left.
    void ringKeepsTheLatestSamples()
    {
        SampleRing ring(4096);
        std::vector<float> in(2 * 5000);
        for (int i = 0; i < 5000; ++i)
            in[size_t(i) * 2] = float(i);
        ring.push(in.data(), 5000);
        float out[2 * 10];
        QCOMPARE(ring.extract(out, 10, 0), 10); // frames before 904 are gone
        QCOMPARE(out[0], 904.0f);
        QCOMPARE(ring.extract(out, 10, -1), 10);
        QCOMPARE(out[0], 914.0f);
        QCOMPARE(ring.extract(out, 10, 4995), 5);
    }
};

QTEST_MAIN(TestEqualizer)
#include "test_equalizer.moc"
