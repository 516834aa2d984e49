// The room's boxes: the layout function, the container's adds and removals, the live camera
// box (permission walk, cover scale, drag and click, its part of a shared slot) and the
// interaction layer's pointer rule.

#include "layout/display/boxlayout.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/ztdisplayinteraction.h"
#include "platform/media/capture.h"
#include "platform/media/streamplayer.h"
#include "unit/display/displayfixture.h"
#include "unit/display/publishfakes.h"
#include "utils/functionutils.h"

#include <QtTest>

using Rects = QList<QRect>;
Q_DECLARE_METATYPE(Rects)

class TestDisplayBoxes : public QObject
{
    Q_OBJECT
    DisplayFixture f;

    ZTDisplayBoxes* boxes() const { return f.boxes(); }
    DisplayBoxLive* liveBox(Broadcast* b) const
    {
        return qobject_cast<DisplayBoxLive*>(boxes()->getBoxByBroadcastId(b->id()));
    }
    void enterRoom(int owner)
    {
        RoomNavigator::setCurrentRoomId(DisplayFixture::uid(owner));
        f.area()->setRoomId(DisplayFixture::uid(owner));
        FunctionUtils::update();
    }

private slots:
    void init()
    {
        f.setUpDisplay();
        f.logInAs(DisplayFixture::uid(1));
        boxes()->setSize(1000, 400);
    }
    void cleanup()
    {
        ZTPublisher::currentCamera = nullptr;
        f.tearDownDisplay();
    }

    // The worked cases of the layout, and the helpers' bounds.
    void layoutTable_data()
    {
        QTest::addColumn<double>("W");
        QTest::addColumn<double>("H");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("html");
        QTest::addColumn<Rects>("rects");
        QTest::addColumn<QList<int>>("depths");
        QTest::newRow("one, 1000x400") << 1000.0 << 400.0 << 1 << false << Rects{{140, 0, 720, 400}} << QList<int>{-1};
        QTest::newRow("two side by side, 1000x500")
            << 1000.0 << 500.0 << 2 << false << Rects{{0, 0, 500, 500}, {500, 0, 500, 500}} << QList<int>{-1, -1};
        QTest::newRow("picture in picture, 900x600")
            << 900.0 << 600.0 << 2 << false << Rects{{0, 0, 900, 600}, {580, 360, 320, 240}} << QList<int>{0, 1};
        QTest::newRow("beside an HTML box, 900x600")
            << 900.0 << 600.0 << 2 << true << Rects{{0, 0, 630, 600}, {630, 0, 270, 300}} << QList<int>{-1, -1};
        QTest::newRow("stacked, 400x600")
            << 400.0 << 600.0 << 2 << false << Rects{{0, 0, 400, 300}, {0, 300, 400, 300}} << QList<int>{-1, -1};
        QTest::newRow("below an HTML box, 600x600")
            << 600.0 << 600.0 << 2 << true << Rects{{0, 0, 600, 429}, {0, 429, 300, 171}} << QList<int>{-1, -1};
        QTest::newRow("four in portrait, 600x800")
            << 600.0 << 800.0 << 4 << false
            << Rects{{0, 0, 600, 578}, {0, 578, 200, 222}, {200, 578, 200, 222}, {400, 578, 200, 222}}
            << QList<int>{-1, -1, -1, -1};
        // Landscape column: 1280x720, bh = 360, bw = cw(365, 360) = 365; mw = cw(915, 720) = 915.
        QTest::newRow("three in landscape, 1280x720")
            << 1280.0 << 720.0 << 3 << false << Rects{{0, 0, 915, 720}, {915, 0, 365, 360}, {915, 360, 365, 360}}
            << QList<int>{-1, -1, -1};
        // bh = 240, bw = cw(365, 240) = 365; mw = cw(915, 720): the main box keeps the height.
        QTest::newRow("four in landscape, 1280x720")
            << 1280.0 << 720.0 << 4 << false
            << Rects{{0, 0, 915, 720}, {915, 0, 365, 240}, {915, 240, 365, 240}, {915, 480, 365, 240}}
            << QList<int>{-1, -1, -1, -1};
        QTest::newRow("five: nothing moves") << 1280.0 << 720.0 << 5 << false << Rects{} << QList<int>{};
    }
    void layoutTable()
    {
        QFETCH(double, W);
        QFETCH(double, H);
        QFETCH(int, n);
        QFETCH(bool, html);
        QFETCH(Rects, rects);
        QFETCH(QList<int>, depths);
        const BoxLayout::Result r = BoxLayout::compute(W, H, n, html);
        Rects got;
        QList<int> gotDepths;
        for (const auto& b : r.boxes) {
            got << b.rect;
            gotDepths << b.depth;
        }
        QCOMPARE(got, rects);
        QCOMPARE(gotDepths, depths);
        QCOMPARE(BoxLayout::correctWidth(257, 300), 270); // raised to the lower bound 0.9
        QCOMPARE(BoxLayout::correctWidth(257, 300, false), 257);
        QCOMPARE(BoxLayout::correctHeight(200, 228), 222);
        QCOMPARE(BoxLayout::correctWidth(1000, 400, false), 720);
    }

    // Removing the current box hands the main place to the first box left; removing the last
    // leaves the current broadcast as it was.
    void addAndRemove()
    {
        Broadcast* own = DisplayFixture::cam(2);
        Broadcast* g1 = DisplayFixture::cam(3, DisplayFixture::uid(2));
        Broadcast* g2 = DisplayFixture::cam(4, DisplayFixture::uid(2));
        enterRoom(2);
        QCOMPARE(boxes()->getNumBoxes(), 3);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), own);
        QCOMPARE(boxes()->getBoxByUid(DisplayFixture::uid(3))->broadcast(), g1);
        boxes()->addBox(g1); // one box per broadcast
        QCOMPARE(boxes()->getNumBoxes(), 3);
        // The newest box is drawn lowest.
        auto* model = static_cast<ObjectListModel<DisplayBox>*>(boxes()->model());
        QCOMPARE(model->at(0)->broadcast(), g2);
        // The main box is the current broadcast's, the others follow in the order added.
        // bh = 200, bw = cw(285, 200) = 285, mw = cw(715, 400) = 715.
        QCOMPARE(liveBox(own)->rect(), QRect(0, 0, 715, 400));
        QCOMPARE(liveBox(g1)->rect(), QRect(715, 0, 285, 200));
        QCOMPARE(liveBox(g2)->rect(), QRect(715, 200, 285, 200));
        QVERIFY(!boxes()->isMe());

        boxes()->removeBoxByBroadcastId(own->id());
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), g1);
        boxes()->removeBoxByBroadcastId("not there");
        boxes()->removeBoxByBroadcastId(g1->id());
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), g2);
        boxes()->removeBoxByBroadcastId(g2->id());
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), g2);
        QCOMPARE(boxes()->getNumBoxes(), 0);
    }

    // The update follows the registry and the room; a broadcast whose room changed goes.
    void updateFollowsTheRegistry()
    {
        Broadcast* own = DisplayFixture::cam(2);
        Broadcast* guest = DisplayFixture::cam(3, DisplayFixture::uid(2));
        enterRoom(2);
        QCOMPARE(boxes()->getNumBoxes(), 2);
        guest->setRoomId(DisplayFixture::uid(5));
        Broadcast* late = DisplayFixture::cam(4, DisplayFixture::uid(2));
        boxes()->update();
        QVERIFY(!boxes()->getBoxByBroadcastId(guest->id()));
        QVERIFY(boxes()->getBoxByBroadcastId(late->id()));
        Broadcasts::endBroadcast(late->id());
        boxes()->update();
        QVERIFY(!boxes()->getBoxByBroadcastId(late->id()));
        boxes()->clearBoxes();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), own); // clearing keeps the current one
    }

    // Four boxes at most: the fifth broadcast waits and takes the first place that frees up.
    // The boxes are laid out even while the current broadcast has none.
    void fifthWaitsForAPlace()
    {
        QList<Broadcast*> all{DisplayFixture::cam(2)};
        for (int i = 3; i <= 6; ++i)
            all << DisplayFixture::cam(i, DisplayFixture::uid(2));
        enterRoom(2);
        QCOMPARE(boxes()->getNumBoxes(), 4);
        QVERIFY(!boxes()->getBoxByBroadcastId(all.last()->id()));
        for (DisplayBox* b : boxes()->boxes())
            QVERIFY(b->placed());
        boxes()->removeBoxByBroadcastId(all.at(1)->id());
        Broadcasts::endBroadcast(all.at(1)->id());
        FunctionUtils::update();
        FunctionUtils::update();
        QVERIFY(boxes()->getBoxByBroadcastId(all.last()->id()));
        QCOMPARE(boxes()->getNumBoxes(), 4);

        // The current broadcast shown in another room: the first box is the main one.
        ZTDisplayStream::currentBroadcast = DisplayFixture::cam(7, DisplayFixture::uid(8));
        boxes()->updateVideoBoxes();
        QCOMPARE(boxes()->boxes().first()->rect().height(), 400);
    }

    // The own box with a muted camera: "my" (the prompt opens), then the camera's answer.
    void permissionWalk_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("permission");
        QTest::newRow("refused") << true << "cameraMuted" << 1;
        QTest::newRow("allowed") << false << "my" << 0;
    }
    void permissionWalk()
    {
        QFETCH(bool, refused);
        QFETCH(QString, after);
        QFETCH(int, permission);
        FakeCamera camera;
        camera.report(true);
        ZTPublisher::currentCamera = &camera;
        Broadcast* own = DisplayFixture::cam(1);
        RoomNavigator::setCurrentRoomId(DisplayFixture::uid(1));
        boxes()->addBox(own);
        DisplayBoxLive* box = liveBox(own);
        QCOMPARE(DisplayBoxLive::userDeniedCamera, -1);
        QStringList states;
        connect(box, &DisplayBox::currentStateChanged, this, [&] { states << box->currentState(); });
        box->setOnStage(true);
        // "my" shows the camera and opens the question; the next refit sees it open.
        QCOMPARE(states, (QStringList{"my", "cameraNeedPermission"}));
        QCOMPARE(DisplayBoxLive::userDeniedCamera, 2);
        QCOMPARE(box->frameSource(), &camera);
        camera.report(refused);
        QCOMPARE(DisplayBoxLive::userDeniedCamera, permission);
        box->onEnterFrame();
        QCOMPARE(box->currentState(), after);
        QCOMPARE(box->controls().contains("cameraOff"), true);
    }

    // The picture covers the box; a drag moves it but never shows a gap, and a drag past the
    // edge builds up nothing.
    void coverScale_data()
    {
        QTest::addColumn<double>("boxW");
        QTest::addColumn<double>("boxH");
        QTest::addColumn<double>("offX");
        QTest::addColumn<double>("offY");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("offset");
        // A box wider than 4:3: scaled to the width, top and bottom cut.
        QTest::newRow("wide box") << 800.0 << 300.0 << 0.0 << 0.0 << QRectF(0, -150, 800, 600) << QPointF(0, 0);
        QTest::newRow("tall box") << 300.0 << 600.0 << 0.0 << 0.0 << QRectF(-250, 0, 800, 600) << QPointF(0, 0);
        QTest::newRow("dragged down a little")
            << 800.0 << 300.0 << 0.0 << 40.0 << QRectF(0, -110, 800, 600) << QPointF(0, 40);
        QTest::newRow("dragged past the top edge")
            << 800.0 << 300.0 << 0.0 << 500.0 << QRectF(0, 0, 800, 600) << QPointF(0, 150);
        QTest::newRow("dragged past the bottom edge")
            << 800.0 << 300.0 << 0.0 << -500.0 << QRectF(0, -300, 800, 600) << QPointF(0, -150);
        QTest::newRow("sideways in a wide box")
            << 800.0 << 300.0 << 90.0 << 0.0 << QRectF(0, -150, 800, 600) << QPointF(0, 0);
    }
    void coverScale()
    {
        QFETCH(double, boxW);
        QFETCH(double, boxH);
        QFETCH(double, offX);
        QFETCH(double, offY);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, offset);
        const CoverFit fit = CoverFit::compute(boxW, boxH, 640, 480, offX, offY);
        QCOMPARE(QRectF(fit.x, fit.y, fit.width, fit.height), rect);
        QCOMPARE(QPointF(fit.offsetX, fit.offsetY), offset);
    }

    // A press that moves is a drag: its click changes nothing; dragging past the edge and back
    // moves the picture at once. A click on another box makes it the main one at once.
    void dragAndClick()
    {
        Broadcast* own = DisplayFixture::cam(2);
        Broadcast* guest = DisplayFixture::cam(3, DisplayFixture::uid(2));
        enterRoom(2);
        DisplayBoxLive* box = liveBox(guest); // 500 x 400, side by side with the owner's
        QCOMPARE(box->rect(), QRect(500, 0, 500, 400));
        box->setPreviewBitmap(QImage(240, 180, QImage::Format_RGB32));
        // The 240 x 180 preview covers 500 x 400 at 533.3 x 400, centred.
        QVERIFY(qAbs(box->wrapperX() + 16.6667) < 0.01);
        QCOMPARE(box->wrapperY(), 0.0);
        box->pointerPressed(10, 10);
        box->pointerMoved(400, 10); // far past the left edge
        QCOMPARE(box->wrapperX(), 0.0);
        box->pointerMoved(399, 10); // one pixel back moves at once
        QVERIFY(qAbs(box->wrapperX() + 1) < 1e-9);
        QVERIFY(box->isDragging());
        box->pointerReleased();
        box->clicked();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), own);
        box->pointerPressed(5, 5);
        box->pointerReleased();
        box->clicked();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), guest);
        QCOMPARE(box->rect(), QRect(0, 0, 500, 400)); // laid out at once as the main box
        QCOMPARE(liveBox(own)->rect(), QRect(500, 0, 500, 400));
        box->clicked(); // the current one's own box: nothing
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), guest);
    }

    // Another user's box plays its stream through the slot; entering "my" (and the teardown)
    // gives up only this box's part, so a second holder of the slot keeps it.
    void sharedSlotStaysWithItsOtherHolder()
    {
        Broadcast* guest = DisplayFixture::cam(3, DisplayFixture::uid(2));
        DisplayFixture::cam(2);
        f.video->succeed();
        enterRoom(2);
        DisplayBoxLive* box = liveBox(guest);
        box->setOnStage(true);
        QCOMPARE(box->currentState(), QString("other"));
        const QString name = DisplayBoxLive::streamNameFor("_definst_", guest->id());
        QCOMPARE(box->playedName(), name);
        NetStreamSlot* slot = f.zt->vconnector->slot(name);
        QVERIFY(slot && slot->ns());
        auto* stream = qobject_cast<FakeVideoStream*>(slot->ns());
        QVERIFY(stream->ops.contains(QString("play %1 -2").arg(name)));
        QCOMPARE(stream->bufferTime(), DisplayBoxLive::BUFFER_TIME);
        QVERIFY(stream->players().contains(box->player()));
        QObject sound; // a sound control holding the same slot
        f.zt->vconnector->addNetStream(name, &sound, [](NetStreamSlot*) {});
        boxes()->removeBoxByBroadcastId(guest->id());
        QVERIFY(f.zt->vconnector->slot(name));
        QVERIFY(!stream->closed);
        QVERIFY(!stream->players().contains(box->player()));
        f.zt->vconnector->removeNetStream(name, &sound);
        QVERIFY(stream->closed);
    }

    // The stickers show exactly while the pointer lies strictly inside, unless a popup is open.
    void interactionInsideTest_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("shown");
        QTest::newRow("inside") << 10.0 << 10.0 << true;
        QTest::newRow("left edge") << 0.0 << 10.0 << false;
        QTest::newRow("top edge") << 10.0 << 0.0 << false;
        QTest::newRow("right edge") << 200.0 << 10.0 << false;
        QTest::newRow("bottom edge") << 10.0 << 100.0 << false;
        QTest::newRow("outside") << -5.0 << 50.0 << false;
    }
    void interactionInsideTest()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, shown);
        ZTDisplayInteraction* layer = boxes()->interaction();
        QCOMPARE(layer->currentState(), QString("web"));
        QObject* stickers = layer->stickers();
        QVERIFY(stickers && layer->pets());
        stickers->setProperty("visible", !shown);
        layer->pointerMoved(x, y, 200, 100);
        QCOMPARE(stickers->property("visible").toBool(), shown);
        // While a popup is open the stickers keep what they had.
        f.zt->showSystemPopUp("popup");
        layer->pointerMoved(shown ? -1 : 50, 50, 200, 100);
        QCOMPARE(stickers->property("visible").toBool(), shown);
        f.zt->popuper->hide();
        layer->pointerMoved(50, 50, 200, 100);
        QVERIFY(stickers->property("visible").toBool());
        layer->pointerLeftWindow();
        QVERIFY(!stickers->property("visible").toBool());
        layer->setCurrentState("mobile");
        QCOMPARE(layer->stickers(), stickers); // kept, off the display
    }
};

QTEST_MAIN(TestDisplayBoxes)
#include "test_display_boxes.moc"
