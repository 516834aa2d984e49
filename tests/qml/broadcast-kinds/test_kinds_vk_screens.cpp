// A VK video broadcast on screen, the whole client against the stand-in under a display:
// the start popup with the video's cover, title and length read through the proxy; the own
// room with the video playing in its box; and the replay popup's player view from 0; with no
// QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "broadcast-kinds/replayface.h"
#include "broadcast-kinds/vkvideo.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/frameclock.h"
#include "platform/media/mixer.h"
#include "platform/web/webplatform.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/bitmaploadermanager.h"
#include "ui/uisetup.h"
#include "user/ztuserme.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

// A single test function walks one client session through stages that depend on each other: the
// start popup's click creates the broadcast, its box then plays in the own room, and the same
// Broadcast object is handed to the replay player. The work behind these steps is asynchronous, so
// the test polls with waitUntil for up to 30 seconds instead of assuming a step is done once its
// call returns. Picture checks grab the window and measure brightness variation with spread().
class TestKindsVKScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    // Declared after standin, so member destruction takes the client down first, the same order
    // cleanupTestCase() keeps.
    ClientFixture client;

    // QVERIFY returns only from this helper: a failed save marks the test as failed, but screens()
    // carries on.
    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    // How much the picture varies around the item's centre: a test pattern varies a lot, a
    // black or flat box does not.
    static int spread(const QImage& shot, QQuickItem* item)
    {
        // The bounds start reversed, so the first sample sets both. The nine samples lie on one
        // row a third of the way down: an item of 640 by 360 is read at x 64, 128 and on to 576,
        // at y 120.
        int lo = 255;
        int hi = 0;
        for (int i = 1; i < 10; ++i) {
            const QPointF p = item->mapToScene(QPointF(item->width() * i / 10.0, item->height() / 3.0));
            // value() is the HSV value, the largest of red, green and blue, so pure red next to
            // pure blue counts as no variation while black next to either counts as 255.
            const int v = shot.pixelColor(p.toPoint()).value();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start({}), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        // The client goes before the process it talks to, so it does not see its server vanish
        // while still running.
        client.resetClient();
        standin.stop();
    }

    void screens()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::egor.session);
        // Installed before the engine loads QML, so warnings raised during loading are collected
        // too.
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        auto* window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil(
            [&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == QLatin1String(demo::egor.id); }, 30000));
        RoomNavigator::showMyRoom();
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "controlPanelView").isEmpty(); }, 30000));

        // The start popup, as the kind panel opens it, with an embed code pasted.
        zt->ztlayout->controlPanel()->onVKClick();
        // The cast gives null both when no popup is open and when another kind of popup is, so one
        // check covers both.
        auto* popup = qobject_cast<PopUpVideoVKStart*>(zt->popuper->currentPopup());
        QVERIFY(popup);
        QQuickItem* input = nullptr;
        // value(0) is null for an empty list, so the poll goes on until the field exists and
        // leaves it in input.
        QVERIFY(waitUntil([&] { return (input = findItems(window->contentItem(), "input").value(0)) != nullptr; }, 30000));
        input->setProperty("text", "<iframe src=\"https://vk.com/video_ext.php?oid=-1&id=1&hash=5e1f\" "
                                   "width=\"640\" height=\"360\" frameborder=\"0\" allowfullscreen></iframe>");
        QVERIFY2(waitUntil([&] { return popup->state() == "normal" && popup->hasPreview(); }, 30000),
                 qPrintable(popup->state() + " " + popup->videoPlayerURL() + " " + popup->videoPreviewURL() + " "
                            + popup->notice()));
        // Only the src address of the pasted iframe is kept; the tag and its size attributes are
        // dropped.
        QCOMPARE(popup->videoPlayerURL(), QString("https://vk.com/video_ext.php?oid=-1&id=1&hash=5e1f"));
        // In seconds: the same 120 appears later as the " / 2 m" at the end of the box's time
        // text.
        QCOMPARE(popup->duration(), 120);
        QImage shot;
        QQuickItem* preview = nullptr;
        // A new grab is made on each poll, and the one that passes is the one saved, so the file
        // shows the cover already drawn.
        QVERIFY(waitUntil(
            [&] {
            shot = window->grabWindow();
            preview = findItems(window->contentItem(), "preview").value(0);
            return preview && preview->isVisible() && spread(shot, preview) > 60;
            },
            30000));
        save(shot, "kinds_vk_start.png");

        // Started: the own room shows the video playing in its box.
        popup->startClick();
        Broadcast* own = nullptr;
        ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
        // The broadcast and its box need not appear together, so both are required before the box
        // is cast and used below.
        QVERIFY(waitUntil(
            [&] {
            const QList<Broadcast*> mine = Broadcasts::getAllBroadcastsByUid(demo::egor.id);
            own = mine.isEmpty() ? nullptr : mine.first();
            return own && boxes->getBoxByBroadcastId(own->id());
            },
            30000));
        auto* box = qobject_cast<DisplayBoxVK*>(boxes->getBoxByBroadcastId(own->id()));
        QVERIFY(box);
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "displayBoxVK").isEmpty(); }, 30000));
        // More than 40 decoded frames shows that playback keeps going, which a first frame alone
        // would not.
        QVERIFY2(waitUntil([&] { return box->videoVisible() && box->player()->decodedFrames() > 40; }, 30000),
                 qPrintable(box->player() ? box->player()->errorString() : box->notice()));
        QCOMPARE(box->currentState(), QString("my"));
        QQuickItem* video = nullptr;
        QVERIFY(waitUntil(
            [&] {
            shot = window->grabWindow();
            video = nullptr;
            // Other items may also be named "video"; the right one is known by its source being
            // this box's frame source. The pointer is cleared on each poll so that an item from an
            // earlier poll is not kept.
            for (QQuickItem* v : findItems(window->contentItem(), "video"))
                if (v->property("source").value<QObject*>() == box->frameSource())
                    video = v;
            return video && video->isVisible() && spread(shot, video) > 60;
            },
            30000));
        QVERIFY(box->timeText().endsWith(" / 2 m"));
        save(shot, "kinds_room_vk.png");

        // The replay popup's player of the same broadcast: from 0, as the popups load it.
        const QUrl viewUrl = ReplayPlayers::find("vk");
        QCOMPARE(viewUrl, QUrl("qrc:/ZT/BroadcastKinds/VKReplayPlayer.qml"));
        QQuickView view;
        // This view has an engine of its own, so the import path and the UI kit are set up again
        // before the component is created from it.
        view.engine()->addImportPath("qrc:/");
        installUiKit(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine(), viewUrl);
        QScopedPointer<QObject> player(
            component.createWithInitialProperties({{"broadcast", QVariant::fromValue(own)}, {"isPlayerPopUp", true}}));
        QVERIFY2(player, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, player.data());
        view.resize(640, 360);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* replay = qobject_cast<DisplayBoxVK*>(player->property("player").value<QObject*>());
        QVERIFY(replay && ReplayFace::of(replay));
        // Time has moved on to at least 1 while seekTime() is still 0: the replay runs, and it was
        // started from the beginning.
        QVERIFY(waitUntil([&] { return replay->videoVisible() && replay->currentTime() >= 1; }, 30000));
        QCOMPARE(replay->seekTime(), 0);
        QCOMPARE(replay->player()->source().toString(), replay->videoURL());
        ReplayFace::of(replay)->replayRelease();
        QVERIFY(!replay->player());
        // Deleted while the component, the view and its engine still exist.
        player.reset();

        // The clock is stopped and the collector removed before the list is read, so the check
        // sees a finished list; warnings() still answers after uninstall().
        FrameClock::instance()->stop();
        WarningCollector::uninstall();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

int main(int argc, char** argv)
{
    // Has to come before the application object is built, hence a handwritten main instead of
    // QTEST_MAIN.
    WebPlatform::beforeApplication();
    QGuiApplication app(argc, argv);
    media::MediaMixer::setForceSilent(true);
    TestKindsVKScreens t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_kinds_vk_screens.moc"
