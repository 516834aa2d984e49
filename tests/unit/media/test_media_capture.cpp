// Synthetic capture: the test picture, its pace, the motion level and activity events, the
// tone and its level, and the device list.

#include "mediatest.h"
#include "platform/media/activity.h"
#include "platform/media/capture.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QtTest>

using namespace media;

// Checks the made-up camera and microphone, from single pictures up to whole running devices.
// Drawing, motion metering and the activity gate are first driven directly with times passed in,
// so those results don't depend on the clock. The device tests then let real time pass and read
// signals and levels, with tolerances for timer jitter. The device list comes last and switches a
// preference shared by the whole process, which it has to put back.
class TestMediaCapture : public QObject
{
    Q_OBJECT

private slots:
    void testPicture()
    {
        const QImage img = SyntheticCamera::drawTestPicture(QSize(320, 240), 250, true);
        QCOMPARE(img.size(), QSize(320, 240));
        const auto bars = SyntheticCamera::barColors();
        for (int i = 0; i < bars.size(); ++i) {
            // Middle of bar i: its left edge plus half a bar. Bar 3 starts at 137, so x is 137 +
            // 22 = 159.
            const int x = 320 * i / 7 + 320 / 14;
            QCOMPARE(img.pixel(x, 40) | 0xff000000, bars[i]);
        }
        // The square is a quarter of the way across at 250 ms.
        const int band = 240 - 160;
        // The square's side is 80 * 2 / 3 = 53, and a quarter of the free way is (320 - 53) / 4 =
        // 66. The white sample is then at x = 92, and the one that must not be white at x = 139,
        // past the edge at 119.
        const int side = band * 2 / 3;
        const int x = (320 - side) / 4;
        QCOMPARE(img.pixel(x + side / 2, 160 + band / 2) | 0xff000000, 0xffffffffu);
        QVERIFY(img.pixel(x + side + 20, 160 + band / 2) != 0xffffffffu);
    }

    void motionMeter_data()
    {
        QTest::addColumn<bool>("moving");
        QTest::addColumn<int>("minLevel");
        QTest::addColumn<int>("maxLevel");
        QTest::newRow("still") << false << 0 << 0;
        QTest::newRow("moving square") << true << 8 << 60;
    }
    void motionMeter()
    {
        QFETCH(bool, moving);
        QFETCH(int, minLevel);
        QFETCH(int, maxLevel);
        MotionMeter m;
        int level = 0;
        for (int i = 0; i < 10; ++i)
            level = m.feed(SyntheticCamera::drawTestPicture(QSize(320, 240), i * 66, moving));
        // Only the last level counts, by which time the meter has earlier pictures to compare
        // with. The still row allows nothing but 0.
        QVERIFY2(level >= minLevel && level <= maxLevel, qPrintable(QString::number(level)));
        // A whole new picture is full motion.
        QImage black(320, 240, QImage::Format_RGB32);
        black.fill(Qt::black);
        QCOMPARE(m.feed(black), 100);
    }

    // feed() returns 1 when activity begins, -1 when it ends and 0 when nothing changes. A level
    // equal to the threshold already counts as active.
    void activityGate()
    {
        ActivityGate g;
        g.setThreshold(5, 1000);
        QCOMPARE(g.feed(2, 0), 0);
        QCOMPARE(g.feed(5, 100), 1);
        QCOMPARE(g.feed(40, 200), 0);
        // The last active level came at 200, so 1100 is 900 ms later and 1200 exactly the 1000 ms
        // that end it.
        QCOMPARE(g.feed(0, 1100), 0); // under for 900 ms only
        QCOMPARE(g.feed(0, 1200), -1); // under for the whole timeout
        QCOMPARE(g.feed(0, 5000), 0);
        QVERIFY(!g.isActive());
    }

    void syntheticCamera()
    {
        SyntheticCamera cam;
        cam.setMode(160, 120, 20);
        cam.setMotionLevel(5, 500);
        QSignalSpy captured(&cam, &VideoCapture::frameCaptured);
        QSignalSpy activity(&cam, &VideoCapture::activity);
        cam.start();
        QVERIFY(cam.isActive());
        QTest::qWait(1000);
        // 20 pictures a second on a fixed grid of times.
        // 20 a second on a grid of 50 ms steps.
        QVERIFY2(captured.count() >= 12 && captured.count() <= 22, qPrintable(QString::number(captured.count())));
        for (int i = 1; i < captured.count(); ++i) {
            // The signal's second argument is the picture's time. A skipped picture may give a
            // step of 100, but a time off the grid or repeated fails.
            const qint64 step = captured.at(i).at(1).toLongLong() - captured.at(i - 1).at(1).toLongLong();
            QVERIFY2(step > 0 && step % 50 == 0, qPrintable(QString::number(step)));
        }
        QTRY_VERIFY(cam.shownFrames() > 0);
        QCOMPARE(cam.videoWidth(), 160);
        QVERIFY(cam.activityLevel() > 5);
        QCOMPARE(activity.count(), 1);
        QCOMPARE(activity.first().first().toBool(), true);
        // A still picture ends the activity after the timeout.
        cam.setMoving(false);
        QTRY_COMPARE_WITH_TIMEOUT(activity.count(), 2, 3000);
        QCOMPARE(activity.last().first().toBool(), false);
        QCOMPARE(cam.activityLevel(), 0);
        cam.stop();
        QVERIFY(!cam.isActive());
        const int n = captured.count();
        // Three picture periods, enough for a timer still running to show itself.
        QTest::qWait(150);
        QCOMPARE(captured.count(), n);
    }

    void syntheticMicrophone()
    {
        SyntheticMicrophone mic;
        mic.setRate(16000);
        mic.setAmplitude(0.5);
        QSignalSpy samples(&mic, &AudioCapture::samplesCaptured);
        mic.start();
        QTest::qWait(500);
        qint64 total = 0;
        // Samples are two bytes each, so half a second at 16000 should give 8000; 1600 either way
        // allows 100 ms of jitter.
        for (const auto& s : samples) {
            QCOMPARE(s.at(1).toInt(), 16000);
            total += s.at(0).toByteArray().size() / 2;
        }
        QVERIFY2(std::abs(total - 8000) < 1600, qPrintable(QString::number(total)));
        QTRY_VERIFY(std::abs(mic.activityLevel() - 50) <= 2);
        mic.setGain(100); // double
        QTRY_VERIFY(mic.activityLevel() >= 98);
        mic.setGain(0);
        QTRY_COMPARE(mic.activityLevel(), 0);
        mic.stop();
    }

    void devices()
    {
        const auto cams = CaptureDevices::cameras();
        QVERIFY(!cams.isEmpty());
        QVERIFY(cams.last().synthetic);
        QCOMPARE(cams.last().position, QStringLiteral("front"));
        QVERIFY(CaptureDevices::microphones().last().synthetic);
        CaptureDevices::setPreferSynthetic(true);
        // The factory hands over a bare pointer that the test owns from here on.
        std::unique_ptr<VideoCapture> cam(CaptureDevices::createCamera("back"));
        QVERIFY(qobject_cast<SyntheticCamera*>(cam.get()));
        std::unique_ptr<AudioCapture> mic(CaptureDevices::createMicrophone());
        QVERIFY(qobject_cast<SyntheticMicrophone*>(mic.get()));
        // Put back before the next check, which would otherwise pass through the preference and
        // not through the lack of a camera.
        CaptureDevices::setPreferSynthetic(false);
        // No camera on this machine: the test picture stands in.
        if (QMediaDevices::videoInputs().isEmpty()) {
            std::unique_ptr<VideoCapture> c(CaptureDevices::createCamera("front"));
            QVERIFY(qobject_cast<SyntheticCamera*>(c.get()));
        }
    }
};

QTEST_MAIN(TestMediaCapture)
#include "test_media_capture.moc"
