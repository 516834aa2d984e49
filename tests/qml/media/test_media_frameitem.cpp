// The frame item draws what a live stream decodes: the synthetic camera is encoded, played
// back and drawn, and the bars of the test picture are checked on screen, covering and fitting.
// The pictures of several boxes go up together, at most once per frame interval.

#include "platform/media/capture.h"
#include "platform/clock/frameclock.h"
#include "platform/media/encoder.h"
#include "platform/media/framepacer.h"
#include "platform/media/mixer.h"
#include "platform/media/streamplayer.h"
#include "platform/media/videoframeitem.h"
#include "support/qmlfixture.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(ZT_MediaPlugin)

using namespace media;

namespace {
bool near(QRgb a, QRgb b, int tol = 48)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
           && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

void saveShot(const QImage& img, const QString& name) { zt::test::QmlFixture::saveScreenshot(img, name); }

// A source whose pictures the test hands over.
class HandSource : public VideoFrameSource
{
public:
    void show(QColor c)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(c);
        presentFrame(img);
    }
};
} // namespace

class TestMediaFrameItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MediaMixer::setForceSilent(true); }

    void publishedStreamOnScreen_data()
    {
        QTest::addColumn<int>("codec");
        QTest::newRow("h264") << int(VideoEncoderSettings::H264);
        QTest::newRow("flv1") << int(VideoEncoderSettings::Flv1);
    }
    void publishedStreamOnScreen()
    {
        QFETCH(int, codec);
        SyntheticCamera cam;
        cam.setMode(320, 240, 15);
        StreamEncoder enc;
        VideoEncoderSettings s;
        s.codec = VideoEncoderSettings::Codec(codec);
        s.quality = 90;
        enc.setVideoSettings(s);
        enc.setCamera(&cam);
        StreamPlayer player;
        player.start();
        connect(&enc, &StreamEncoder::videoTag, &player, &StreamPlayer::pushVideo);
        enc.start();
        cam.start();

        QQuickWindow window;
        window.setColor(QColor(0x20, 0x40, 0x60));
        window.resize(400, 240);
        VideoFrameItem item(window.contentItem());
        item.setSize(QSizeF(400, 240));
        item.setSource(&player);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(player.shownFrames() > 5, 5000);
        QCOMPARE(player.videoWidth(), 320);
        QVERIFY(item.hasFrame());
        QCOMPARE(item.lastFrame().size(), QSize(320, 240));

        // Cover: 320x240 scaled to 400 wide, top and bottom cut; bars span the whole width.
        item.setFillMode(VideoFrameItem::Cover);
        QTest::qWait(100);
        QImage shot = window.grabWindow();
        saveShot(shot, QStringLiteral("media-frameitem-cover-%1").arg(QTest::currentDataTag()));
        const auto bars = SyntheticCamera::barColors();
        for (int i = 0; i < bars.size(); ++i) {
            const int x = int((i + 0.5) * 400 / 7);
            const QRgb got = shot.pixel(x, 60);
            QVERIFY2(near(got, bars[i]), qPrintable(QStringLiteral("bar %1 at x %2: %3, want %4")
                                                        .arg(i)
                                                        .arg(x)
                                                        .arg(QColor(got).name(), QColor(bars[i]).name())));
        }

        // Fit: a 320 wide picture in the middle of 400, the window colour beside it.
        item.setFillMode(VideoFrameItem::Fit);
        QCOMPARE(item.contentRect(), QRectF(40, 0, 320, 240));
        QTest::qWait(100);
        shot = window.grabWindow();
        saveShot(shot, QStringLiteral("media-frameitem-fit-%1").arg(QTest::currentDataTag()));
        QVERIFY(near(shot.pixel(10, 60), qRgb(0x20, 0x40, 0x60), 4));
        QVERIFY(near(shot.pixel(390, 60), qRgb(0x20, 0x40, 0x60), 4));
        QVERIFY(near(shot.pixel(40 + 320 / 14, 60), bars[0]));
        QVERIFY(near(shot.pixel(360 - 320 / 14, 60), bars[6]));

        // The picture keeps moving: the square crosses the lower band.
        const qint64 shown = player.shownFrames();
        QTRY_VERIFY(player.shownFrames() > shown + 5);
        cam.stop();
    }

    // Two boxes whose players present pictures in a burst: the first picture after a quiet
    // interval goes up at once, the rest wait for the next round, where both boxes take their
    // newest picture together; the rounds keep the frame interval.
    void boxesGoUpTogether()
    {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(200, 100);
        HandSource a, b;
        VideoFrameItem boxA(window.contentItem()), boxB(window.contentItem());
        boxA.setSize(QSizeF(100, 100));
        boxB.setSize(QSizeF(100, 100));
        boxB.setX(100);
        boxA.setSource(&a);
        boxB.setSource(&b);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FramePacer* pacer = FramePacer::of(&window);
        QCOMPARE(FramePacer::of(&window), pacer);
        QSignalSpy takenA(&boxA, &VideoFrameItem::frameChanged);
        QSignalSpy takenB(&boxB, &VideoFrameItem::frameChanged);

        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        for (const QColor& c : colours) {
            a.show(c);
            b.show(c.darker());
        }
        QCOMPARE(takenA.count(), 1); // at once
        QCOMPARE(takenB.count(), 0);
        QCOMPARE(pacer->rounds(), quint64(1));
        QImage shot = window.grabWindow();
        QVERIFY(near(shot.pixel(50, 50), QColor(Qt::red).rgb(), 8));
        QVERIFY(near(shot.pixel(150, 50), qRgb(0, 0, 0), 8));

        QTRY_COMPARE_WITH_TIMEOUT(pacer->rounds(), quint64(2), 5000);
        QVERIFY(sinceFirst.elapsed() >= pacer->intervalMs());
        QCOMPARE(takenA.count(), 2);
        QCOMPARE(takenB.count(), 1);
        shot = window.grabWindow();
        saveShot(shot, QStringLiteral("media-frameitem-two-boxes"));
        QVERIFY(near(shot.pixel(50, 50), QColor(Qt::magenta).rgb(), 8));
        QVERIFY(near(shot.pixel(150, 50), QColor(Qt::magenta).darker().rgb(), 8));
    }

    // The stage's frame rate caps the rounds where it is below the display's.
    void stageRateCapsRounds()
    {
        QQuickWindow window;
        FramePacer* pacer = FramePacer::of(&window);
        FrameClock::instance()->start(20);
        QCOMPARE(pacer->intervalMs(), 50);
        FrameClock::instance()->stop();
        QVERIFY(pacer->intervalMs() < 50);
    }

    void qmlType()
    {
        QQmlApplicationEngine engine;
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport ZT.Media\nVideoFrameItem { width: 10; height: 10; fillMode: VideoFrameItem.Fit }",
                  QUrl("qrc:/test.qml"));
        std::unique_ptr<QObject> obj(c.create());
        QVERIFY2(obj, qPrintable(c.errorString()));
        auto* item = qobject_cast<VideoFrameItem*>(obj.get());
        QVERIFY(item);
        QCOMPARE(item->fillMode(), VideoFrameItem::Fit);
        QVERIFY(!item->hasFrame());
        QVERIFY(item->lastFrame().isNull());
    }

    // The spectrum drawing reads the mixer from QML: its state and the tap.
    void mixerSingleton()
    {
        QQmlApplicationEngine engine;
        QQmlComponent c(&engine);
        c.setData("import QtQml\nimport ZT.Media\nQtObject { property bool silent: MediaMixer.silent;"
                  " property string message: MediaMixer.statusMessage; function samples() { return MediaMixer.tap(512).length } }",
                  QUrl("qrc:/mixer.qml"));
        std::unique_ptr<QObject> obj(c.create());
        QVERIFY2(obj, qPrintable(c.errorString()));
        QCOMPARE(obj->property("silent").toBool(), true);
        QVERIFY(!obj->property("message").toString().isEmpty());
        QTest::qWait(50);
        QVariant n;
        QMetaObject::invokeMethod(obj.get(), "samples", Q_RETURN_ARG(QVariant, n));
        QCOMPARE(n.toInt(), 1024);
    }
};

QTEST_MAIN(TestMediaFrameItem)
#include "test_media_frameitem.moc"
