// The mini live box: its states, what it plays (silently) and what it subscribes, the cover
// fit, its release, and a broadcast set or replaced while it is shown.

#include "layout/display/displayboxlivemini.h"
#include "platform/media/streamplayer.h"
#include "unit/display/displayfixture.h"
#include "unit/display/publishfakes.h"
#include "utils/functionutils.h"

#include <QtTest>

class TestDisplayMiniBox : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    FakeDevices devices;

    static QString id(int n) { return DisplayFixture::uid(n); }
    static QString played(const Broadcast* b) { return DisplayBoxLive::streamNameFor("_definst_", b->id()); }
    NetStreamSlot* slot(const Broadcast* b) const { return f.zt->vconnector->slot(played(b)); }
    std::unique_ptr<DisplayBoxLiveMini> shown(Broadcast* b)
    {
        auto box = std::make_unique<DisplayBoxLiveMini>();
        box->setBroadcast(b);
        box->setSize(200, 100);
        box->setOnStage(true);
        return box;
    }

private slots:
    void init()
    {
        f.setUpDisplay({"mode=test"}, false);
        f.logInAs(id(1));
        devices = {};
        devices.add("cam", "front");
        devices.install();
        f.video->succeed();
    }
    void cleanup() { f.tearDownDisplay(); }

    // No broadcast: the spinner, nothing subscribed; other kinds: the preview only.
    void statesAndSubscriptions_data()
    {
        QTest::addColumn<int>("owner"); // 0: no broadcast
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("subscribed");
        QTest::newRow("none") << 0 << ""
                              << "loading" << false;
        QTest::newRow("guest's youtube") << 2 << "youtube"
                                         << "preview" << false;
        QTest::newRow("guest's slides") << 2 << "slideshow"
                                        << "preview" << false;
        QTest::newRow("own slides") << 1 << "slideshow"
                                    << "preview" << false;
        QTest::newRow("guest's camera") << 2 << "live"
                                        << "other" << true;
        QTest::newRow("own camera") << 1 << "live"
                                    << "my" << false;
    }
    void statesAndSubscriptions()
    {
        QFETCH(int, owner);
        QFETCH(QString, type);
        QFETCH(QString, state);
        QFETCH(bool, subscribed);
        Broadcast* b = owner ? DisplayFixture::cam(owner, id(3), 1700000000000.0, type) : nullptr;
        auto box = shown(b);
        QCOMPARE(box->currentState(), state);
        QCOMPARE(f.zt->vconnector->allSlots().size(), subscribed ? 1 : 0);
        if (subscribed) {
            FakeVideoStream* s = f.video->streams.last();
            QCOMPARE(s->ops.last(), "play " + played(b) + " -2");
            QCOMPARE(s->bufferTime(), 2.0);
            QCOMPARE(s->client, NConnectionClient::instance());
            QVERIFY(box->player()->isMuted()); // silent whatever the stream's volume
            slot(b)->setPercent(1);
            slot(b)->updateSound();
            QVERIFY(box->player()->isMuted());
        }
    }

    // The own live broadcast shows the camera straight, never the stream; a camera that fails
    // turns to the permission states (the failure is the refusal) and plays the own stream back.
    void ownCameraAndPermission()
    {
        Broadcast* own = DisplayFixture::cam(1);
        f.zt->publisher->publish(own);
        auto* cam = static_cast<FakeCamera*>(ZTPublisher::camera());
        QVERIFY(cam && cam->isActive());
        auto box = shown(own);
        QCOMPARE(box->currentState(), QString("my"));
        QCOMPARE(box->frameSource(), cam);
        QVERIFY(!slot(own));

        cam->report(true); // the box asks...
        QCOMPARE(DisplayBoxLiveMini::userDeniedCamera, 2);
        box->onEnterFrame();
        QCOMPARE(box->currentState(), QString("cameraNeedPermission"));
        FunctionUtils::update(); // ...and hears the answer
        QCOMPARE(DisplayBoxLiveMini::userDeniedCamera, 1);
        box->onEnterFrame();
        QCOMPARE(box->currentState(), QString("cameraMuted"));
        QVERIFY(slot(own)); // played back from the server
        QCOMPARE(DisplayBoxLive::userDeniedCamera, -1); // the room boxes keep their own
        f.zt->publisher->unpublish(own);
    }

    // A box 200 x 100 showing 320 x 240 scales by 0.625 to 200 x 150, 25 above its top; the
    // preview alone counts as 240 x 180 whatever its size.
    void coverFit()
    {
        Broadcast* b = DisplayFixture::cam(2, id(3));
        auto box = shown(b);
        box->setPreviewBitmap(QImage(64, 64, QImage::Format_RGB32));
        QCOMPARE(box->wrapperWidth(), 200.0); // 240 x 180 by 200 / 240
        QCOMPARE(box->wrapperHeight(), 150.0);
        QCOMPARE(box->wrapperY(), -25.0);
        const CoverFit fit = CoverFit::compute(200, 100, 320, 240, 0, 0);
        QCOMPARE(fit.scale, 0.625);
        QCOMPARE(fit.width, 200.0);
        QCOMPARE(fit.height, 150.0);
        QCOMPARE(fit.y, -25.0);
        QCOMPARE(fit.x, 0.0);
    }

    // Release drops only this box's part of a shared slot; entering "my" does the same.
    void releaseKeepsOtherHolders()
    {
        Broadcast* b = DisplayFixture::cam(2, id(3));
        auto box = shown(b);
        QObject other;
        f.zt->vconnector->addNetStream(played(b), &other, [](NetStreamSlot*) {});
        box->remove();
        QVERIFY(slot(b));
        QVERIFY(slot(b)->hasOwner(&other));
        QVERIFY(!slot(b)->hasOwner(box.get()));
        QVERIFY(!box->frameSource());
        QVERIFY(!box->hasPreview());
        f.zt->vconnector->removeNetStream(played(b), &other);
        QVERIFY(!slot(b));
    }

    // A broadcast set after the box is shown starts it; a new one replaces the old stream.
    void broadcastSetOrReplacedWhileShown()
    {
        auto box = shown(nullptr);
        QCOMPARE(box->currentState(), QString("loading"));
        Broadcast* first = DisplayFixture::cam(2, id(3));
        box->setBroadcast(first);
        QCOMPARE(box->currentState(), QString("other"));
        QVERIFY(slot(first));
        Broadcast* second = DisplayFixture::cam(4, id(3));
        box->setBroadcast(second);
        QCOMPARE(box->currentState(), QString("other"));
        QVERIFY(!slot(first));
        QVERIFY(slot(second));
        QCOMPARE(f.video->streams.last()->ops.last(), "play " + played(second) + " -2");
        box->setBroadcast(DisplayFixture::cam(4, id(3), 1700000000001.0, Broadcast::YOUTUBE));
        QCOMPARE(box->currentState(), QString("preview"));
        QVERIFY(f.zt->vconnector->allSlots().isEmpty());
    }
};

QTEST_MAIN(TestDisplayMiniBox)
#include "test_display_minibox.moc"
