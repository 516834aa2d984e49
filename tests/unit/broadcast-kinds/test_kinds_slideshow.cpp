// Slide shows in virtual time: the scaling, the order of the slides, one picture, pictures
// that do not decode, the forced step, the re-send and the reconnection on the owner's side;
// the start popup and the ends of a show; the box's states and what a viewer accepts.

#include "broadcast-kinds/slideshow.h"
#include "kindsfixture.h"
#include "layout/display/previewer.h"
#include "platform/picture/picturedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QList<QColor> kColors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return out;
}

QImage filled(int w, int h, const QColor& c)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(c);
    return picture;
}

// Which of kColors a slide shows (-1 for none).
int colorOf(const QByteArray& jpeg)
{
    const QImage picture = Slides::decodeSlide(jpeg);
    if (picture.isNull())
        return -1;
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    for (int i = 0; i < kColors.size(); ++i) {
        const QColor k = kColors.at(i);
        if (qAbs(c.red() - k.red()) < 40 && qAbs(c.green() - k.green()) < 40 && qAbs(c.blue() - k.blue()) < 40)
            return i;
    }
    return -1;
}
} // namespace

class TestKindsSlideShow : public QObject
{
    Q_OBJECT
    KindsFixture f;
    QTemporaryDir dir;

    // Pictures of the first `n` colours, written as PNG, plus a file that is no picture.
    QList<QUrl> pictures(int n, bool withBroken = false)
    {
        QList<QUrl> out;
        for (int i = 0; i < n; ++i) {
            const QString path = dir.filePath(QString("p%1.png").arg(i));
            filled(40, 30, kColors.at(i)).save(path, "PNG");
            out << QUrl::fromLocalFile(path);
        }
        if (withBroken) {
            const QString path = dir.filePath("broken.jpg");
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("not a picture at all");
            out.insert(1, QUrl::fromLocalFile(path));
        }
        return out;
    }

    void linkUp()
    {
        f.zt->vconnector->connect("127.0.0.1:1935", "/live/_definst_");
        f.video->succeed();
    }

    Broadcast* ownShow() { return BroadcastKinds::newBroadcast(Broadcast::SLIDESHOW, KindsFixture::uid(1), "pics"); }

    FakeVideoStream* published() const
    {
        NetStreamSlot* s = SlideShowPublisher::stream();
        return s ? qobject_cast<FakeVideoStream*>(s->ns()) : nullptr;
    }

    // The colours of the slides sent under a handler, in order.
    QList<int> sent(const QString& handler) const
    {
        QList<int> out;
        FakeVideoStream* s = published();
        if (!s)
            return out;
        int n = 0;
        for (const QString& op : s->ops) {
            if (!op.startsWith("send "))
                continue;
            if (op == "send " + handler)
                out << colorOf(s->sent.at(n).value(0).toByteArray());
            ++n;
        }
        return out;
    }

private slots:
    void init()
    {
        f.setUpKinds();
        linkUp();
    }
    void cleanup() { f.tearDownKinds(); }

    void scaling_data()
    {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        QTest::newRow("1000 x 800 unscaled") << QSize(1000, 800) << QSize(1000, 800);
        QTest::newRow("a pixel wider") << QSize(1001, 800) << QSize(1000, 799);
        QTest::newRow("a pixel higher") << QSize(800, 1001) << QSize(799, 1000);
        QTest::newRow("square: by the height") << QSize(2000, 2000) << QSize(1000, 1000);
        QTest::newRow("the long side truncated") << QSize(3001, 1500) << QSize(999, 499);
        QTest::newRow("small") << QSize(40, 30) << QSize(40, 30);
    }
    void scaling()
    {
        QFETCH(QSize, in);
        QFETCH(QSize, out);
        QCOMPARE(Slides::scaledSize(in), out);
        QCOMPARE(Slides::scaled(filled(in.width(), in.height(), Qt::red)).size(), out);
    }

    // A viewer takes JPEG only, within the size cap; the owner's files may be PNG or GIF.
    void viewerDecodesJpegOnly()
    {
        const QImage picture = filled(40, 30, Qt::red);
        QVERIFY(!Slides::decodeSlide(encoded(picture, "JPEG")).isNull());
        QVERIFY(Slides::decodeSlide(encoded(picture, "PNG")).isNull());
        QVERIFY(Slides::decodeSlide(QByteArray(Slides::MAX_SLIDE_BYTES + 1, 'x')).isNull());
        QVERIFY(Slides::decodeSlide({}).isNull());
        QVERIFY(!Slides::decodeFile(encoded(picture, "PNG")).isNull());
        QVERIFY(Slides::decodeFile("<svg/>").isNull());
        // The sender makes baseline JPEG: a progressive one (many scans to decode) is refused.
        QByteArray progressive;
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(picture));
        QVERIFY(Slides::decodeSlide(progressive).isNull());
        // A slide's limits are its own: the process-wide allocation limit is left alone.
        const int limit = QImageReader::allocationLimit();
        QVERIFY(!Slides::decodeSlide(encoded(picture, "JPEG")).isNull());
        QCOMPARE(QImageReader::allocationLimit(), limit);
    }

    // Sequential, first show of the run: the second picture first, the first last; one slide
    // at once and one every 40 s; a re-send of the current one every 5 s. A later show goes
    // on after the index the last one left, wrapping to 0.
    void sequentialOrder()
    {
        SlideShowPublisher::start(pictures(3), false, ownShow());
        QVERIFY(published());
        QVERIFY(published()->ops.first().startsWith("publish mp4:trans/"));
        QVERIFY(published()->ops.first().contains("?sig="));
        QCOMPARE(sent("nextSlide"), QList<int>({1}));
        Timers::advance(5000);
        QCOMPARE(sent("firstSlide"), QList<int>({1}));
        Timers::advance(35000);
        QCOMPARE(sent("nextSlide"), QList<int>({1, 2}));
        Timers::advance(80000);
        QCOMPARE(sent("nextSlide"), QList<int>({1, 2, 0, 1}));
        QCOMPARE(sent("firstSlide").size(), 24);
        QCOMPARE(SlideShowPublisher::currentFileIndex(), 1);
        QVERIFY(!Previewer::bdPreview().isNull());

        SlideShowPublisher::stop();
        QVERIFY(SlideShowPublisher::currentBitmap().isNull());
        QVERIFY(SlideShowPublisher::currentJPEG().isEmpty());
        QVERIFY(!SlideShowPublisher::stream());
        QVERIFY(!SlideShowPublisher::isRunning());
        SlideShowPublisher::start(pictures(2), false, ownShow());
        QCOMPARE(sent("nextSlide"), QList<int>({0}));
    }

    // One picture: one "nextSlide", then only the re-send; ticks and forced steps do nothing.
    void onePicture()
    {
        SlideShowPublisher::start(pictures(1), false, ownShow());
        Timers::advance(120000);
        SlideShowPublisher::nextSlide(true);
        QCOMPARE(sent("nextSlide"), QList<int>({0}));
        QCOMPARE(sent("firstSlide").size(), 24);
    }

    // Random order with two pictures alternates even when the draw repeats the current one.
    void randomAlternates()
    {
        QList<double> draws = {0.9, 0.2, 0.7, 0.7, 0.1};
        SlideShowPublisher::random() = [&draws] { return draws.isEmpty() ? 0.0 : draws.takeFirst(); };
        SlideShowPublisher::start(pictures(2), true, ownShow());
        Timers::advance(4 * 40000);
        QCOMPARE(sent("nextSlide"), QList<int>({1, 0, 1, 0, 1}));
    }

    // A file that is no picture leaves the show and the next one is tried at once, none
    // skipped; with no picture at all nothing is sent, and the stream stays published.
    void undecodableFiles()
    {
        SlideShowPublisher::start(pictures(3, true), false, ownShow());
        QCOMPARE(SlideShowPublisher::files().size(), 3);
        QCOMPARE(sent("nextSlide"), QList<int>({1}));
        Timers::advance(80000);
        QCOMPARE(sent("nextSlide"), QList<int>({1, 2, 0}));
        SlideShowPublisher::stop();

        QFile::remove(dir.filePath("p0.png"));
        QFile broken(dir.filePath("p0.png"));
        broken.open(QIODevice::WriteOnly);
        broken.write("no");
        broken.close();
        const QList<QUrl> bad = {QUrl::fromLocalFile(dir.filePath("broken.jpg")),
                                 QUrl::fromLocalFile(dir.filePath("p0.png"))};
        SlideShowPublisher::start(bad, false, ownShow());
        Timers::advance(60000);
        QVERIFY(SlideShowPublisher::files().isEmpty());
        QVERIFY(published());
        QVERIFY(sent("nextSlide").isEmpty());
        QVERIFY(sent("firstSlide").isEmpty());
    }

    // The owner's click restarts the 40 s: the next slide comes 40 s after it.
    void forcedStepRestartsThePeriod()
    {
        SlideShowPublisher::start(pictures(3), false, ownShow());
        Timers::advance(30000);
        SlideShowPublisher::nextSlide(true);
        QCOMPARE(sent("nextSlide").size(), 2);
        Timers::advance(39999);
        QCOMPARE(sent("nextSlide").size(), 2);
        Timers::advance(1);
        QCOMPARE(sent("nextSlide").size(), 3);
    }

    // After a reconnection the fresh stream is published again and one slide goes at once;
    // the timers are not doubled.
    void reconnection()
    {
        SlideShowPublisher::start(pictures(3), false, ownShow());
        FakeVideoStream* first = published();
        f.video->drop();
        f.video->succeed();
        QVERIFY(published() && published() != first);
        QVERIFY(published()->ops.first().startsWith("publish "));
        QCOMPARE(sent("nextSlide"), QList<int>({2}));
        Timers::advance(40000);
        QCOMPARE(sent("nextSlide"), QList<int>({2, 0}));
        QCOMPARE(sent("firstSlide").size(), 8);
    }

    // The session travels in the publishing name: never over a plain link to another host.
    void plainLinkRefused()
    {
        AppSettings::get().allowPlainTransport = true;
        f.zt->vconnector->connect("video.example.org", "/live/_definst_");
        f.video->succeed();
        SlideShowPublisher::start(pictures(2), false, ownShow());
        QVERIFY(!SlideShowPublisher::stream());
        QCOMPARE(f.popupText(), QString("slides_link_not_secure"));
    }

    // The popup: a blank title is refused before it closes; a good one is remembered at once
    // (a cancelled dialog keeps it); the chosen files start the show; a refused start and the
    // server's end of the broadcast stop it.
    void popupAndEnds()
    {
        auto* popup = new PopUpStartSlideShow(f.zt->popuper);
        f.zt->popuper->show(popup);
        QVERIFY(!popup->startClick("   "));
        QCOMPARE(f.popupText(), QString("you_forgot_to_write_name_show"));
        QVERIFY(!popup->isCleanedUp()); // parked under the system popup, not closed
        f.zt->popuper->hideAll();

        popup = new PopUpStartSlideShow(f.zt->popuper);
        f.zt->popuper->show(popup);
        QVERIFY(popup->startClick("  My trip "));
        QCOMPARE(popup->broadcastTitle(), QString("My trip"));
        QPointer<PopUpStartSlideShow> cancelled(popup);
        popup->filesChosen({});
        QVERIFY(!cancelled || !cancelled->isShown());
        QVERIFY(f.lastPublish().isEmpty());
        PopUpStartSlideShow::shared()->setValue({});
        PopUpStartSlideShow reopened;
        QCOMPARE(reopened.broadcastTitle(), QString("My trip"));

        popup = new PopUpStartSlideShow(f.zt->popuper);
        f.zt->popuper->show(popup);
        QVERIFY(popup->startClick("My trip"));
        popup->filesChosen(pictures(2));
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), Broadcast::SLIDESHOW);
        QCOMPARE(args.value(1).toString(), KindsFixture::uid(1));
        QCOMPARE(args.value(4).toString(), QString("My trip"));
        QVERIFY(SlideShowPublisher::isRunning());
        f.answerLastPublish(3);
        QVERIFY(!SlideShowPublisher::isRunning());
        QVERIFY(!SlideShowPublisher::stream());

        popup = new PopUpStartSlideShow(f.zt->popuper);
        f.zt->popuper->show(popup);
        QVERIFY(popup->startClick("My trip"));
        popup->filesChosen(pictures(2));
        f.answerLastPublish(2);
        QVERIFY(SlideShowPublisher::isRunning());
        const QVariantList a = f.lastPublish();
        Broadcast* announced = Broadcasts::startPublish(f.zt->me, Broadcast::SLIDESHOW, KindsFixture::uid(1),
                                                        a.value(2).toDouble(), "ru", 0, "My trip", {},
                                                        KindsFixture::uid(1));
        QCOMPARE(announced->id(), SlideShowPublisher::broadcastId());
        Broadcasts::endBroadcast(announced->id());
        QVERIFY(!SlideShowPublisher::isRunning());
    }

    // The box: "my" shows the publisher's slide and plays nothing; "owner" (a guest's show in
    // the own room) and "other" play the stream with a 2 s buffer and may stop only as the
    // room's owner. A viewer shows every "nextSlide", and a "firstSlide" only while empty.
    void boxStates_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("my") << 1 << 1 << "my" << QStringList{"cameraOff"};
        QTest::newRow("a guest's in my room") << 2 << 1 << "owner" << QStringList{"cameraOff"};
        QTest::newRow("other") << 2 << 2 << "other" << QStringList{};
    }
    void boxStates()
    {
        QFETCH(int, owner);
        QFETCH(int, room);
        QFETCH(QString, state);
        QFETCH(QStringList, controls);
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(owner));
        Broadcast* b = Broadcasts::startPublish(u, Broadcast::SLIDESHOW, KindsFixture::uid(owner), 1700000000000.0,
                                                "ru", 0, "s", {}, KindsFixture::uid(room));
        if (room != owner)
            KindsFixture::cam(room);
        f.enterRoom(room);
        auto* box = qobject_cast<DisplayBoxSlideShow*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        QCOMPARE(box->currentState(), state);
        QCOMPARE(box->controls(), controls);
        const QString name = SlideShowPublisher::streamName(f.zt->config->instId(), b->id());
        if (state == "my") {
            QVERIFY(!box->stream());
            SlideShowPublisher::start(pictures(2), false, b);
            QCOMPARE(box->slideBitmap()->source().size(), QSize(40, 30));
            return;
        }
        QVERIFY(box->stream());
        auto* ns = qobject_cast<FakeVideoStream*>(box->stream()->ns());
        QVERIFY(ns);
        QVERIFY(ns->ops.contains(QString("play %1 -2").arg(name)));
        QCOMPARE(ns->bufferTime(), 2.0);
        QVERIFY(ns->client);
        // What the stream's data messages reach: the slides, and nothing else of the box.
        QVERIFY(ns->client->metaObject()->indexOfMethod("onCameraOffClick()") < 0);
        const QByteArray red = encoded(filled(40, 30, Qt::red), "JPEG");
        const QByteArray green = encoded(filled(40, 30, Qt::green), "JPEG");
        // Slides decode off the event thread; a "firstSlide" while one decodes is not taken.
        auto shown = [&] {
            picture::waitForDecodes();
            return colorOf(Slides::encode(box->slideBitmap()->source()));
        };
        QMetaObject::invokeMethod(ns->client, "firstSlide", Q_ARG(QVariantList, {red}));
        QMetaObject::invokeMethod(ns->client, "firstSlide", Q_ARG(QVariantList, {green}));
        QCOMPARE(shown(), 0);
        QMetaObject::invokeMethod(ns->client, "firstSlide", Q_ARG(QVariantList, {green}));
        QCOMPARE(shown(), 0);
        QMetaObject::invokeMethod(ns->client, "nextSlide", Q_ARG(QVariantList, {green}));
        QCOMPARE(shown(), 1);
        QMetaObject::invokeMethod(ns->client, "nextSlide", Q_ARG(QVariantList, {encoded(filled(40, 30, Qt::blue), "PNG")}));
        QCOMPARE(shown(), 1);
        f.boxes()->removeBoxByBroadcastId(b->id());
        QVERIFY(!f.zt->vconnector->slot(name));
    }

    // The cross-fade: the new picture goes into the hidden layer, which comes on top.
    void crossFadeLayers()
    {
        SlideImage slide;
        slide.setSource(filled(4, 4, Qt::red));
        QVERIFY(slide.firstOnTop());
        slide.setSource(filled(4, 4, Qt::green));
        QVERIFY(!slide.firstOnTop());
        QCOMPARE(slide.img2()->videoWidth(), 4);
        slide.setSource(filled(4, 4, Qt::blue));
        QVERIFY(slide.firstOnTop());
        slide.setSource(QImage());
        QVERIFY(slide.firstOnTop());
        QVERIFY(!slide.hasSource());
    }

    // A click makes the box current; on the own current box it moves to the next slide.
    void clickOnOwnBox()
    {
        Broadcast* main = KindsFixture::cam(1);
        Broadcast* b = Broadcasts::startPublish(f.zt->me, Broadcast::SLIDESHOW, KindsFixture::uid(1), 1700000000005.0,
                                                "ru", 0, "s", {}, KindsFixture::uid(1));
        f.enterRoom(1);
        SlideShowPublisher::start(pictures(3), false, b);
        auto* box = qobject_cast<DisplayBoxSlideShow*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        ZTDisplayStream::currentBroadcast = main;
        box->clicked();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), b);
        QCOMPARE(sent("nextSlide").size(), 1);
        box->clicked();
        QCOMPARE(sent("nextSlide").size(), 2);
        box->onCameraOffClick();
        QVERIFY(!SlideShowPublisher::isRunning());
        QCOMPARE(f.chatCalls("needRemoveCamera").size(), 1);
    }
};

QTEST_MAIN(TestKindsSlideShow)
#include "test_kinds_slideshow.moc"
