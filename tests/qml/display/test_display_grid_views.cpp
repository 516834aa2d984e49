// The whole client against the stand-in's demo world, under a display: the main page's grid
// with the demo's live tiles and their previews, kind and rank badges, the gap an ended
// broadcast leaves and a room locked to invitations kept off it; then the own room while the
// own synthetic camera is live. No QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/wiring/wiring.h"
#include "app/zt.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayselectcam.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/frameclock.h"
#include "platform/media/streamplayer.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/uisetup.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <optional>

using zt::test::findItems;

class TestDisplayGridViews : public QObject
{
    Q_OBJECT
    zt::test::StandinProcess standin;
    zt::test::ClientFixture client;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    ZT* startClient(const zt::test::DemoUser& user)
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make({"mode=test", QString("session_id=") + user.session});
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath("qrc:/");
        installUiKit(engine.get());
        engine->load(QUrl("qrc:/ZT/App/Main.qml"));
        if (engine->rootObjects().size() != 1)
            return nullptr;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        window->resize(1280, 720);
        zt->start();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        return zt;
    }
    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }

private slots:
    void initTestCase() { QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString())); }
    void init() { zt::test::WarningCollector::install(); }
    void cleanup()
    {
        FrameClock::instance()->stop();
        engine.reset();
        window = nullptr;
        client.resetClient();
        zt::test::WarningCollector::uninstall();
        QVERIFY2(zt::test::WarningCollector::warnings().isEmpty(),
                 qPrintable(zt::test::WarningCollector::warnings().join('\n')));
    }
    void cleanupTestCase() { standin.stop(); }

    void gridWithLiveTiles()
    {
        ZT* zt = startClient(zt::test::demo::egor);
        QVERIFY(zt);
        QVERIFY(zt::test::waitUntil([&] { return zt->currentState() == ZT::NORMAL && !zt->me->id().isEmpty(); }, 30000));
        ZTDisplaySelectCam* grid = zt->ztlayout->general;
        QVERIFY(zt::test::waitUntil([&] { return grid->currentState() == "normal" && grid->items().size() >= 6; }, 30000));

        // A video and a slide show with their covers, for the kind badges.
        const QString ivan = "74c7e21c22a01ad5d3221ee7f484f1e4";
        const QString mila = "c01ef9063ecf416714b31dc0bd08327b";
        const double now = double(TimeUtils::serverTime());
        const QJsonObject egor{{"user", QString(zt::test::demo::egor.id)}};
        standin.callClient("chat", egor, "onPublishBroadcast",
                           {ivan + "_youtube_" + QString::number(qint64(now) - 1500000), "youtube", "clip",
                            now - 1500000, "ru", 600, "Музыка", ivan, ivan, 0,
                            standin.httpUrl("content/photos/" + ivan + ".png").toString()});
        standin.callClient("chat", egor, "onPublishBroadcast",
                           {mila + "_slideshow_" + QString::number(qint64(now)), "slideshow", mila, now, "en", 0,
                            "Travel photos", mila, mila, 0, standin.httpUrl("content/photos/" + mila + ".png").toString()});
        QVERIFY(zt::test::waitUntil([&] { return grid->items().size() >= 8; }, 30000));
        // One room's broadcast ends: its tile leaves a blank that keeps its place.
        const QString zhanna = "bd8aeebe56c22ecc717aa514c0519080";
        standin.callClient("chat", egor, "onUnpublishBroadcast", {zhanna});
        QVERIFY(zt::test::waitUntil([&] { return grid->items().contains(nullptr); }, 30000));

        // Every live tile has the preview its broadcaster put on the site.
        auto previews = [&] {
            int shown = 0;
            for (QQuickItem* t : findItems(window->contentItem(), "loader"))
                shown += t->isVisible() && t->property("hasFrame").toBool();
            return shown;
        };
        QVERIFY(zt::test::waitUntil([&] { return previews() >= 6; }, 30000));
        // Gleb's room is locked to invitations and Egor is not invited: his guest camera is not
        // on Egor's grid.
        const QString gleb = "a310c4530842e65f80eb098d8bbf2183";
        for (Broadcast* b : grid->items())
            QVERIFY(!b || !b->user() || b->user()->id() != gleb);
        // The kind badges follow their broadcasts' records, which may still be loading.
        QStringList texts;
        auto badgeTexts = [&] {
            texts.clear();
            for (QQuickItem* b : findItems(window->contentItem(), "typeLabel"))
                if (b->isVisible())
                    for (QQuickItem* c : b->childItems())
                        texts << c->property("text").toString();
            return texts.contains("5/10") && texts.contains("IMG");
        };
        QVERIFY2(zt::test::waitUntil(badgeTexts, 30000), qPrintable(texts.join(',')));
        auto crowns = [&] {
            int shown = 0;
            for (QQuickItem* c : findItems(window->contentItem(), "crown"))
                shown += c->isVisible();
            return shown;
        };
        QVERIFY(zt::test::waitUntil([&] { return crowns() == 2; }, 30000)); // the queen's and the king's broadcasts
        // The blank place shows the grid's background, not a tile. It is looked up on each try:
        // the grid lays its places out again as tiles come and go; and the demo's popups (a
        // friendship request a minute after log-in, a legion's invitation) are put away.
        auto blankCentre = [&]() -> std::optional<QPoint> {
            for (QQuickItem* p : findItems(window->contentItem(), "camPlace_", true))
                if (auto* place = p->property("object").value<QObject*>();
                    place && !place->property("broadcast").value<QObject*>())
                    return p->mapToScene(QPointF(p->width() / 2, p->height() / 2)).toPoint();
            return std::nullopt;
        };
        QVERIFY(blankCentre());
        QImage shot;
        QVERIFY(zt::test::waitUntil(
            [&] {
            zt->popuper->hideAll();
            const std::optional<QPoint> c = blankCentre();
            shot = window->grabWindow();
            return c && !shot.isNull() && shot.pixelColor(*c) == QColor("#e9ebee");
            },
            30000));
        save(shot, "display_grid_live_tiles.png");
    }

    void ownCameraLive()
    {
        ZT* zt = startClient(zt::test::demo::egor);
        QVERIFY(zt);
        QVERIFY(zt::test::waitUntil([&] { return zt->currentState() == ZT::NORMAL && !zt->me->id().isEmpty(); }, 30000));
        QVERIFY(zt::test::waitUntil([&] { return zt->vconnector->isConnected(); }, 30000));
        auto* b = new Broadcast(zt->me, Broadcast::LIVE, double(TimeUtils::serverTime()), this);
        b->setStreamName(zt->me->id());
        b->setTitle("Egor live");
        DisplayCalls::publishBroadcast(b);
        ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
        QVERIFY(zt::test::waitUntil(
            [&] { return zt->ztlayout->currentState() == "myScene" && boxes->getNumBoxes() == 1; }, 30000));
        auto* own = qobject_cast<DisplayBoxLive*>(boxes->getBoxByUid(zt->me->id()));
        QVERIFY(own);
        QVERIFY(zt::test::waitUntil([&] { return own->currentState() == "my" && own->videoVisible(); }, 30000));
        QCOMPARE(own->frameSource(), ZTPublisher::camera());
        QVERIFY(own->mirrored());
        QVERIFY(zt::test::waitUntil([&] { return zt->publisher->encoder()->videoFrames() > 15; }, 30000));
        QList<QQuickItem*> videos;
        QVERIFY(zt::test::waitUntil(
            [&] {
            videos = findItems(window->contentItem(), "video");
            return videos.size() == 1 && videos.first()->property("hasFrame").toBool();
            },
            30000));
        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(findItems(window->contentItem(), "flip").value(0));
        save(shot, "display_own_camera_live.png");
        DisplayCalls::needRemoveCamera(Broadcasts::getPublicBroadcastByUid(zt->me->id()));
        QVERIFY(zt::test::waitUntil([&] { return !ZTPublisher::camera(); }, 30000));
    }
};

QTEST_MAIN(TestDisplayGridViews)
#include "test_display_grid_views.moc"
