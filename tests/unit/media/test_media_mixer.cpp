// The mixer without a device: it runs silent, says so, and still moves clocks and the tap;
// volume, mute and generated sound reach the mixed samples.

#include "platform/media/mixer.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cmath>

using namespace media;

namespace {
// Pushes generated tones into channels of the one shared mixer and reads back what was mixed. No
// device is used: the mixer runs on wall time, so each test waits a little and then looks at the
// newest samples, the clocks or the frame counts. Samples are interleaved stereo, and a tone on
// the left only shows whether the sides stay apart. As the mixer outlives each test, sound and
// settings left by one could reach the next, so master volume is restored and old channels are
// given time to run dry.
float peak(const QVector<float>& s, int channel)
{
    float p = 0;
    // Steps over pairs: start 0 reads the left side and 1 the right.
    for (int i = channel; i < s.size(); i += 2)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

// One second of a 1 kHz tone at full scale, interleaved stereo at 44.1 kHz, left only.
std::vector<float> toneLeft(int frames)
{
    std::vector<float> s(size_t(frames) * 2, 0.0f);
    // Sample 11 falls almost on the crest of the first wave, so the peak comes out very close to
    // 1.0.
    for (int i = 0; i < frames; ++i)
        s[size_t(i) * 2] = float(std::sin(2 * M_PI * 1000 * i / 44100.0));
    return s;
}
} // namespace

class TestMediaMixer : public QObject
{
    Q_OBJECT
    MediaMixer* mixer = nullptr;

private slots:
    void initTestCase()
    {
        // Set before instance() is first called here, so that it is already in force when the
        // mixer is fetched.
        MediaMixer::setForceSilent(true);
        mixer = MediaMixer::instance();
    }

    void silentRunsOnWallTime()
    {
        QVERIFY(mixer->isSilent());
        QVERIFY(!mixer->statusMessage().isEmpty());
        const qint64 before = mixer->mixedFrames();
        QElapsedTimer t;
        t.start();
        QTest::qWait(500);
        // About 22050 frames for the 500 ms. Mixing moves in blocks, so 0.15 s of difference is
        // accepted.
        const double seconds = double(mixer->mixedFrames() - before) / 44100.0;
        const double wall = t.elapsed() / 1000.0;
        QVERIFY2(std::abs(seconds - wall) < 0.15, qPrintable(QStringLiteral("%1 s mixed in %2 s").arg(seconds).arg(wall)));
    }

    void volumeAndMute_data()
    {
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<float>("master");
        // Volume times master, or 0 when muted.
        QTest::addColumn<float>("expected");
        QTest::newRow("full") << 1.0f << false << 1.0f << 1.0f;
        QTest::newRow("half") << 0.5f << false << 1.0f << 0.5f;
        QTest::newRow("muted keeps no sound") << 0.5f << true << 1.0f << 0.0f;
        QTest::newRow("master scales") << 1.0f << false << 0.25f << 0.25f;
    }
    void volumeAndMute()
    {
        QFETCH(float, volume);
        QFETCH(bool, muted);
        QFETCH(float, master);
        QFETCH(float, expected);
        mixer->setVolume(master);
        auto ch = mixer->createChannel("tone");
        ch->setVolume(volume);
        ch->setMuted(muted);
        // A full second of tone, so it can't run out during the 300 ms wait.
        const auto tone = toneLeft(44100);
        ch->push(tone.data(), 44100, 0);
        QTest::qWait(300);
        // 4096 frames are about 93 ms, well inside the time the tone has played, and two samples
        // each make 8192.
        const auto tap = mixer->tap(4096);
        QCOMPARE(tap.size(), 8192);
        QVERIFY2(std::abs(peak(tap, 0) - expected) < 0.02, qPrintable(QString::number(peak(tap, 0))));
        QCOMPARE(peak(tap, 1), 0.0f); // right channel stays silent
        // The clock of a muted channel moves all the same.
        QVERIFY2(ch->clockMs() > 150 && ch->clockMs() < 500, qPrintable(QString::number(ch->clockMs())));
        // The master volume belongs to the shared mixer and would scale the sound of the tests
        // that follow.
        mixer->setVolume(1.0);
    }

    void tapBlocks()
    {
        QSignalSpy blocks(mixer, &MediaMixer::tapBlock);
        QTRY_VERIFY(blocks.count() >= 3);
        const auto b = blocks.first().first().value<QVector<float>>();
        QCOMPARE(b.size(), MediaMixer::TapBlockFrames * 2);
    }

    void generatedSound_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("asFloat");
        QTest::newRow("int16 mono 22050") << 22050 << 1 << false;
        QTest::newRow("int16 stereo 32000") << 32000 << 2 << false;
        QTest::newRow("float stereo 48000") << 48000 << 2 << true;
    }
    void generatedSound()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(bool, asFloat);
        auto ch = mixer->createChannel("core");
        const int frames = rate / 2;
        // Both formats are filled and only the one chosen by the row is pushed. At amplitude 0.5
        // the integers stay near 16383, far from overflow.
        std::vector<qint16> i16(size_t(frames) * channels);
        std::vector<float> f32(size_t(frames) * channels);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                const double v = 0.5 * std::sin(2 * M_PI * 500 * i / rate);
                i16[size_t(i) * channels + c] = qint16(v * 32767);
                f32[size_t(i) * channels + c] = float(v);
            }
        if (asFloat)
            ch->pushFloat(f32.data(), frames, rate, channels);
        else
            ch->pushInt16(i16.data(), frames, rate, channels);
        // Half a second at its own rate is half a second at 44.1 kHz.
        const qint64 written = ch->bufferedMs() + ch->playedFrames() * 1000 / 44100;
        QVERIFY2(std::abs(written - 500) < 30, qPrintable(QString::number(written)));
        QTest::qWait(150);
        const auto tap = mixer->tap(2048);
        QVERIFY2(std::abs(peak(tap, 0) - 0.5f) < 0.05, qPrintable(QString::number(peak(tap, 0))));
        // Holds for the mono row too, so one channel must reach both sides.
        QVERIFY(std::abs(peak(tap, 1) - 0.5f) < 0.05);
    }

    void droppedChannelLeavesTheMix()
    {
        QTest::qWait(1100); // earlier channels run dry
        {
            // The handle goes away at the end of this block with most of its second unplayed, so
            // the silence below comes from leaving the mix and not from running dry.
            auto ch = mixer->createChannel("short-lived");
            const auto tone = toneLeft(44100);
            ch->push(tone.data(), 44100);
        }
        QTest::qWait(150);
        // 2048 frames are about 46 ms, less than the 150 ms waited, so the tap holds only sound
        // mixed after the channel had gone.
        QCOMPARE(peak(mixer->tap(2048), 0), 0.0f);
        QVERIFY(mixer->channels().isEmpty());
    }

    // A channel's own tap holds what the mix took from it before volume and mute, so a muted
    // player still shows its spectrum; a paused channel gives nothing and keeps its clock.
    void channelTapAndPause()
    {
        auto ch = mixer->createChannel("radio");
        ch->setMuted(true);
        // Before any mixing the tap is empty and not padded with zeros to the size asked for.
        QCOMPARE(ch->tap(1024).size(), 0);
        const auto tone = toneLeft(44100);
        ch->push(tone.data(), 44100, 0);
        QTRY_VERIFY(ch->tappedFrames() >= 4096);
        const auto own = ch->tap(4096);
        QCOMPARE(own.size(), 8192);
        QVERIFY2(std::abs(peak(own, 0) - 1.0f) < 0.02, qPrintable(QString::number(peak(own, 0))));
        QCOMPARE(peak(own, 1), 0.0f);
        QCOMPARE(peak(mixer->tap(2048), 0), 0.0f); // muted in the mix

        ch->setPaused(true);
        // Lets a block already being mixed finish before the clock and count are noted.
        QTest::qWait(60);
        const qint64 clock = ch->clockMs();
        const qint64 tapped = ch->tappedFrames();
        QTest::qWait(200);
        QCOMPARE(ch->clockMs(), clock);
        QCOMPARE(ch->tappedFrames(), tapped);
        ch->setPaused(false);
        // The clock goes on from where it stopped.
        QTRY_VERIFY(ch->clockMs() > clock + 100);
    }

    void bufferCap()
    {
        auto ch = mixer->createChannel("live");
        ch->setMaxBufferedMs(200);
        const auto tone = toneLeft(44100);
        // One second goes in against a cap of 200 ms, so the buffer can't keep it all.
        ch->push(tone.data(), 44100, 1000);
        QVERIFY(ch->bufferedMs() <= 200);
    }
};

QTEST_GUILESS_MAIN(TestMediaMixer)
#include "test_media_mixer.moc"
