// The broadcast kinds on screen, the whole client against the stand-in's demo world under a
// display: the kind panel of the own room, the TV list, Boris's room with his camera, a TV
// channel and a radio station with its spectrum, and the replay player of a recording; with
// no QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "platform/media/mixer.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/channelboxes.h"
#include "broadcast-kinds/mediatables.h"
#include "broadcast-kinds/slideshow.h"
#include "broadcast-kinds/studio.h"
#include "broadcast-kinds/watchcard.h"
#include "layout/display/displaycalls.h"
#include "platform/bridge/pagebridge.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/web/webplatform.h"
#include "programme/showpopups.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/mediapublisher.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/bitmaploadermanager.h"
#include "ui/uisetup.h"
#include "user/poolusers.h"
#include "utils/timeutils.h"
#include "user/ztuserme.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace zt::test;

// A host page that takes every call.
class RecordingPage : public PageBridge
{
public:
    bool isAvailable() const override { return true; }
    // Only the function name is kept. The arguments are dropped and the answer callback is never
    // run, so a caller that waits for an answer gets none; returning true reports the call as
    // taken.
    bool call(const QString& function, const QVariantList&, Answer) override
    {
        functions << function;
        return true;
    }
    QStringList functions;
};

// One long test on one client, with each section building on the room and popups the former one
// left. Sections therefore hide their popups before the next begins, and borisLive, fetched
// midway, is used again near the end. The recording made in initTestCase is played back by name in
// the replay section. Since warnings are judged once at the very end, a warning from any section
// fails the test there, while a check that fails earlier ends it before the warnings are looked
// at.
class TestKindsScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    QString recorded;

    // QVERIFY returns only from this helper, so a shot that can't be saved marks the test as
    // failed but the caller carries on.
    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    // A picture for the slide show: a gradient of two colours with rings over it.
    static QImage slidePicture(const QColor& from, const QColor& to)
    {
        QImage picture(1200, 800, QImage::Format_RGB32);
        QPainter p(&picture);
        QLinearGradient g(0, 0, 1200, 800);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(picture.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 160), 18));
        // Five rings, with r at 80, 190, 300, 410 and 520. The largest is 520 wide and 364 high
        // from its centre, and with half of the 18-pixel pen it still fits the 600 by 400
        // half-size of the picture.
        for (int r = 80; r < 600; r += 110)
            p.drawEllipse(QPointF(600, 400), r, r * 0.7);
        return picture;
    }
    // The pixel's brightness where the item stands in the shot, shifted into it.
    static int valueAt(const QImage& shot, QQuickItem* item, qreal dx, qreal dy)
    {
        // mapToScene() gives window coordinates while a grabbed image is in device pixels, so the
        // two match at a device pixel ratio of 1.
        const QPointF p = item->mapToScene(QPointF(dx, dy));
        // QColor::value() is the largest of the three channels, from 0 to 255: black gives 0 and
        // pure red gives 255, so a strongly coloured pixel counts as bright.
        return shot.pixelColor(p.toPoint()).value();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString()));
        // A recording of Boris's for the replay player.
        const qint64 start = Clock::now();
        // Kept in a member because the replay player asks for the recording by this same name.
        // With an id of 7 and a start of 1000 it reads "7_live_1000".
        recorded = QString(demo::boris.id) + "_live_" + QString::number(start);
        MediaPublisher camera(standin.rtmpUrl("video", "tcp", "live/_definst_"),
                              "mp4:trans/_definst_" + recorded + ".f4v?sig=" + demo::boris.session + "&app=kite7", "record");
        QVERIFY(waitUntil([&] { return camera.statuses.contains("NetStream.Publish.Start"); }, 30000));
        // The camera is a local and goes when this function ends, so the wait sets the length of
        // the recording at about five seconds. The replay section needs more than 1.5 of them.
        QTest::qWait(5000);
    }
    void cleanupTestCase()
    {
        // The client goes first, while its server still answers.
        client.resetClient();
        standin.stop();
    }

    void screens()
    {
        // Egor signs in, but broadcast_id names Boris, so the client opens in someone else's room;
        // that is the "other" state awaited below.
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::egor.session,
                                        {QString("broadcast_id=") + demo::boris.id});
        // Installed before the engine exists, so warnings from loading the main window count too.
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        auto* window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);

        // Boris's room: his camera, Mila's TV channel and Ivan's radio station.
        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(waitUntil([&] { return area->currentState() == "other"; }, 30000));
        ZTDisplayBoxes* boxes = area->boxes();
        QVERIFY(waitUntil([&] { return boxes->getNumBoxes() == 3; }, 30000));
        DisplayBoxTV* tv = nullptr;
        DisplayBoxRadio* radio = nullptr;
        for (DisplayBox* b : boxes->boxes()) {
            // Keeps the first box of each kind. qobject_cast gives null for the other kinds, so
            // the camera's box matches neither and the order of the boxes doesn't matter.
            tv = tv ? tv : qobject_cast<DisplayBoxTV*>(b);
            radio = radio ? radio : qobject_cast<DisplayBoxRadio*>(b);
        }
        QVERIFY(tv && radio);
        // More than 20 frames shows that the stream keeps playing, where a single frame could be a
        // stalled start.
        QVERIFY2(waitUntil([&] { return tv->videoVisible() && tv->hls()->shownFrames() > 20; }, 30000),
                 qPrintable(tv->hls()->errorString()));
        // Sound has to have passed through the tap before the equalizer's level can say anything.
        QVERIFY(waitUntil([&] { return radio->player() && radio->player()->channel()->tappedFrames() > 44100; }, 30000));
        QList<QQuickItem*> equalizers = findItems(window->contentItem(), "equalizer");
        // Of the three boxes only the radio's draws an equalizer, so a second one would mean that
        // another box shows it by mistake.
        QCOMPARE(equalizers.size(), 1);
        QVERIFY(waitUntil([&] { return equalizers.first()->property("level").toDouble() > 0.02; }, 30000));
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 30000));
        // The TV box shows the channel's picture, not black.
        QQuickItem* video = nullptr;
        // Each video output in the window bears the same object name, so the TV's is told apart by
        // the frame source it is bound to.
        for (QQuickItem* v : findItems(window->contentItem(), "video"))
            if (v->property("source").value<QObject*>() == tv->frameSource())
                video = v;
        QVERIFY(video && video->isVisible());
        QImage shot;
        QVERIFY(waitUntil(
            [&] {
            // A new shot is taken on each poll, since a frame that has been decoded need not be
            // drawn yet. The sampled point lies near the left edge, a quarter of the way down: in
            // a 400 by 240 item it is (20, 60).
            shot = window->grabWindow();
            return !shot.isNull() && valueAt(shot, video, video->width() / 20, video->height() / 4) > 100;
            },
            30000));
        save(shot, "kinds_room_tv_radio.png");

        // The own room without a broadcast: the kind panel.
        RoomNavigator::showMyRoom();
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "controlPanelView").isEmpty(); }, 30000));
        QQuickItem* live = nullptr;
        QVERIFY(waitUntil(
            [&] {
            // value(0) gives null for an empty list, so the poll simply goes on until the button
            // exists and is visible.
            live = findItems(window->contentItem(), "kind_live").value(0);
            return live && live->isVisible();
            },
            30000));
        shot = window->grabWindow();
        save(shot, "kinds_panel.png");
        // "My schedule" under the panel opens the own shows.
        QQuickItem* mySchedule = findItems(window->contentItem(), "link_timetable").value(0);
        QVERIFY(mySchedule && mySchedule->isVisible() && mySchedule->property("interactive").toBool());
        QString onTop;
        // The predicate accepts only the own timetable; if another popup is in the way, onTop
        // names it in the failure message.
        QVERIFY2(clickUntilPopup(
                     window, zt, mySchedule, [](ZTPopup* p) { return qobject_cast<PopUpTimeTableMe*>(p) != nullptr; }, &onTop),
                 qPrintable("on top: " + onTop));
        zt->popuper->hideAll();

        // The TV list, opened from the panel.
        zt->ztlayout->controlPanel()->onTVClick();
        QVERIFY(qobject_cast<PopUpTVList*>(zt->popuper->currentPopup()));
        // The rows come after the popup itself, and the pictures in them after the rows, hence the
        // two waits before the shot.
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "row_8").size() == 1; }, 30000));
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 30000));
        QTest::qWait(400);
        shot = window->grabWindow();
        save(shot, "kinds_tv_list.png");
        zt->popuper->hideAll();

        // Every other popup of the kinds draws without a warning.
        Broadcast* borisLive = Broadcasts::getPublicBroadcastByUid(demo::boris.id);
        // Looked up by user and not taken from a box, as the window now shows the own room.
        // Several popups below are filled from this object, so it is checked before they are
        // built.
        QVERIFY(borisLive);
        auto* change = new PopupChangeBroadcastTitle(zt->popuper);
        change->setBroadcast(borisLive);
        auto* about = new PopUpBroadcastDescription(zt->popuper);
        about->setUser(borisLive->user());
        about->setDescription(QStringLiteral("Гитара и кофе"));
        auto* choice = new PopUpSelectBroadcastType(zt->popuper);
        choice->setParentBroadcast(borisLive);
        // The studio's help as its owner sees it once the server has answered.
        Studio::setToken(QStringLiteral("x"), QString(64, QLatin1Char('a')));
        // The seven popups are built up front, and those that show a broadcast or a user have been
        // given it by now, so none is first drawn empty.
        const QList<ZTPopup*> popups = {
            new PopUpStartLiveBroadcast(zt->popuper),
            change,
            about,
            new PopUpRadioList(zt->popuper),
            choice,
            new PopUpStartGDBroadcast(zt->popuper),
            new PopUpStartGDBroadcastTutorial(QStringLiteral("x"), demo::egor.id + QStringLiteral("k"), zt->popuper)};
        for (ZTPopup* popup : popups) {
            zt->popuper->show(popup);
            // The pointer is compared, not the type: only this very popup counts as shown, and
            // hideAll() clears it before the next one.
            QVERIFY(waitUntil([&] { return zt->popuper->currentPopup() == popup; }, 30000));
            if (qobject_cast<PopUpStartGDBroadcastTutorial*>(popup))
                save(window->grabWindow(), "kinds_studio_help.png");
            zt->popuper->hideAll();
        }

        // An HTML channel of the own: the host page is asked to place its element.
        RecordingPage page;
        // The page must be in place before the broadcast is published, or the call that creates
        // the element would not be recorded.
        PageBridge::setInstance(&page);
        Broadcast* own = BroadcastKinds::newBroadcast(Broadcast::TV_HTML, QStringLiteral("45"), QStringLiteral("RT"));
        DisplayCalls::publishBroadcast(own);
        QVERIFY(waitUntil([&] { return boxes->getBoxByBroadcastId(own->id()) != nullptr; }, 30000));
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "displayBoxHTML").isEmpty(); }, 30000));
        QVERIFY(waitUntil([&] { return page.functions.contains("APP.customHtmlBox.create"); }, 30000));
        QVERIFY(zt->isShowedHTMLBox);
        // The box is found by id and its own broadcast is passed on, so this works even if the box
        // holds another object than the one published.
        DisplayCalls::needRemoveCamera(boxes->getBoxByBroadcastId(own->id())->broadcast());
        QVERIFY(waitUntil([&] { return page.functions.contains("APP.customHtmlBox.destroy"); }, 30000));
        // The page is a local of this function, so the bridge must let go of it before the
        // function returns.
        PageBridge::setInstance(nullptr);

        // The replay player with a play line under it, as the replay popup holds it.
        QQuickView view;
        view.engine()->addImportPath("qrc:/");
        // A QQuickView brings its own engine, so the import path and the UI kit set up for the
        // main window don't reach it.
        installUiKit(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        // The percent binding guards against dividing by zero while the duration is unknown and
        // gives 0 until then; at 1.5 of 5 seconds it gives 0.3.
        component.setData("import QtQuick\n"
                          "import ZT.BroadcastKinds\n"
                          "import ZT.Ui\n"
                          "Rectangle {\n"
                          "    id: frame\n"
                          "    property string broadcastId\n"
                          "    width: 640; height: 420; color: \"#1d1f24\"\n"
                          "    ReplayPlayer { id: player; objectName: \"replay\"; width: 640; height: 360; broadcastId: frame.broadcastId }\n"
                          "    PlayLine {\n"
                          "        x: 16; y: 380; width: 608\n"
                          "        percent: player.vod.duration > 0 ? player.vod.currentTime / player.vod.duration : 0\n"
                          "    }\n"
                          "}\n",
                          QUrl("qrc:/zt-test/ReplayFrame.qml"));
        // The id is set as an initial property, so the player's binding has the recording's name
        // from its first evaluation and never starts on an empty one.
        QScopedPointer<QObject> frame(component.createWithInitialProperties({{"broadcastId", recorded}}));
        QVERIFY2(frame, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, frame.data());
        view.resize(640, 420);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QObject* vod = findItems(view.rootObject(), "replay").value(0)->property("vod").value<QObject*>();
        QVERIFY(vod);
        QVERIFY(waitUntil(
            [&] { return vod->property("videoVisible").toBool() && vod->property("currentTime").toDouble() > 1.5; }, 30000));
        // Paused so that the picture holds still while the shots are taken; the play line stops
        // with it.
        vod->setProperty("paused", true);
        QVERIFY(waitUntil(
            [&] {
            shot = view.grabWindow();
            // The point is inside the 640 by 360 player, halfway across and a third of the way
            // down, clear of the play line beneath.
            return valueAt(shot, view.rootObject(), 320, 120) > 60;
            },
            30000));
        save(shot, "kinds_replay_player.png");
        // Destroys the player while its component, engine and view are all still alive.
        frame.reset();

        // A slide show of the own in the own room, caught in the middle of its cross-fade.
        QTemporaryDir pictures;
        // The files live in a temporary folder that is removed when the function ends, so the
        // slide show has to be stopped before that.
        const QList<QUrl> files = {QUrl::fromLocalFile(pictures.filePath("a.jpg")),
                                   QUrl::fromLocalFile(pictures.filePath("b.jpg"))};
        QVERIFY(slidePicture(QColor("#1e3c72"), QColor("#2a9d8f")).save(files.at(0).toLocalFile(), "JPEG"));
        QVERIFY(slidePicture(QColor("#e76f51"), QColor("#f4a261")).save(files.at(1).toLocalFile(), "JPEG"));
        Broadcast* show = BroadcastKinds::newBroadcast(Broadcast::SLIDESHOW, demo::egor.id, QStringLiteral("Holidays"));
        DisplayCalls::publishBroadcast(show, false);
        SlideShowPublisher::start(files, false, show);
        QVERIFY(waitUntil([&] { return boxes->getBoxByBroadcastId(show->id()) != nullptr; }, 30000));
        // The first picture must be loaded, or there would be nothing to fade from.
        QVERIFY(waitUntil([&] { return !SlideShowPublisher::currentBitmap().isNull(); }, 30000));
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "displayBoxSlideShow").isEmpty(); }, 30000));
        // Makes the show the current broadcast by setting the static directly, so the boxes have
        // to be told to arrange themselves again afterwards.
        ZTDisplayStream::currentBroadcast = boxes->getBoxByBroadcastId(show->id())->broadcast();
        boxes->updateVideoBoxes();
        QTest::qWait(1200);
        SlideShowPublisher::nextSlide(true);
        // The wait must be shorter than the fade: the shot should hold both pictures, and a longer
        // pause would leave only the second.
        QTest::qWait(330);
        save(window->grabWindow(), "kinds_room_slideshow.png");

        // The statistics of a finished broadcast, and the watch card of Boris's camera.
        PopUpBroadcatStats::newMoney = 120;
        PopUpBroadcatStats::newFame = 35;
        PopUpBroadcatStats::newLikes = 14;
        PopUpBroadcatStats::newFans.insert(demo::boris.id, borisLive->user());
        PopUpBroadcatStats::newFans.insert(demo::alice.id, PoolUsers::getUserById(demo::alice.id));
        // As it ends after twelve and a half minutes.
        auto* finished = new Broadcast(zt->me, Broadcast::SLIDESHOW, double(TimeUtils::serverTime() - 754000), zt);
        finished->setTitle(QStringLiteral("Holidays"));
        zt->popuper->show(new PopUpBroadcatStats(finished, zt->popuper));
        QTest::qWait(400);
        save(window->grabWindow(), "kinds_stats.png");
        zt->popuper->hideAll();
        auto* card = new PopUpWatchAccept(zt->popuper);
        card->setBroadcast(borisLive);
        zt->popuper->show(card);
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 30000));
        QTest::qWait(400);
        save(window->grabWindow(), "kinds_watch_card.png");
        zt->popuper->hideAll();
        // Stopped before the show leaves the display and while its picture files still exist.
        SlideShowPublisher::stop();
        DisplayCalls::needRemoveCamera(show);

        FrameClock::instance()->stop();
        // Collecting ends here, so warnings from tearing down the window and the client are not
        // counted; the list gathered so far can still be read.
        WarningCollector::uninstall();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

int main(int argc, char** argv)
{
    // The HTML box's own web view needs the web engine set up before the application.
    WebPlatform::beforeApplication();
    QGuiApplication app(argc, argv);
    TestKindsScreens t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_kinds_screens.moc"
