// A hosted video shown to a room, two whole clients against zt-standin under a display: Vera
// (the same executable started with "--peer") looks the video up in the start popup and
// starts it; Egor enters her room, and his box plays the stand-in's player page at the same
// point of the video as hers. Screenshots of the room and of the start popup.
//
//   parent -> peer   "start <video id>"   "pos"   "quit"
//   peer -> parent   "ready"   "started <broadcast id>"   "pos <server ms> <seconds>"   "failed <why>"
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "broadcast-kinds/youtube.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/frameclock.h"
#include "platform/media/mixer.h"
#include "platform/web/webplatform.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

namespace {

const QString kVideo = QStringLiteral("zTstandIn01"); // five minutes, as the stand-in's data API says

DisplayBoxYoutube* youtubeBox(ZT* zt)
{
    for (DisplayBox* b : zt->ztlayout->stream->boxes()->boxes()) {
        if (auto* y = qobject_cast<DisplayBoxYoutube*>(b))
            return y;
    }
    return nullptr;
}

// The player's position with the server time it was read at.
QString position(DisplayBoxYoutube* box)
{
    return QStringLiteral("pos %1 %2")
        .arg(TimeUtils::serverTime())
        .arg(box && box->player() ? box->player()->getCurrentTime() : -1.0, 0, 'f', 3);
}

bool playing(DisplayBoxYoutube* box) { return box && box->player() && box->player()->getCurrentTime() > 0.5; }

// ---- Vera's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        ZT* zt = client.makeWithSession(settings, demo::vera.session);
        window = showMainWindow(engine, zt, {900, 600});
        if (!window || !waitUntil([&] { return zt->currentState() == ZT::NORMAL; }, 30000))
            return 3;
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        if (verb == "start") {
            auto* popup = new PopUpYoutubeStart(zt->popuper);
            zt->popuper->show(popup);
            popup->inputChanged("https://youtu.be/" + line.section(' ', 1, 1));
            if (!waitUntil([&] { return popup->startEnabled(); }, 30000))
                return PeerCommands::say("failed lookup: " + popup->reason());
            popup->startClick();
            if (!waitUntil([&] { return playing(youtubeBox(zt)); }, 30000))
                return PeerCommands::say("failed play: " + (youtubeBox(zt) ? youtubeBox(zt)->notice() : "no box"));
            PeerCommands::say("started " + youtubeBox(zt)->broadcast()->id());
        } else if (verb == "pos") {
            PeerCommands::say(position(youtubeBox(zt)));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

} // namespace

class TestKindsYouTubeStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    static void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    // How many of a grid of points inside the item differ from the item's centre: a blank
    // page or a black video gives none.
    static int variedPoints(const QImage& shot, QQuickItem* item)
    {
        const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const QColor centre = shot.pixelColor(c.toPoint());
        int n = 0;
        for (int i = 1; i < 8; ++i) {
            for (int j = 1; j < 6; ++j) {
                const QPoint p = item->mapToScene(QPointF(item->width() * i / 8, item->height() * j / 6)).toPoint();
                const QColor v = shot.pixelColor(p);
                n += std::abs(v.red() - centre.red()) + std::abs(v.green() - centre.green())
                         + std::abs(v.blue() - centre.blue())
                     > 60;
            }
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    void cleanupTestCase()
    {
        peer.stop();
        client.resetClient();
        standin.stop();
    }

    // A player page as a real hosting serves it embeds a frame of the hosting's other origin:
    // the view lets that frame load (it is on the configured list) while the page itself
    // stays on the player's origin.
    void playerPageLoadsTheHostingsFrame()
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        const QString origin = QString("https://localhost:%1").arg(standin.httpsPort());
        QCOMPARE(AppSettings::get().youtubeFrameOrigins, QStringList{origin});
        AppSettings::get().youtubePlayer = QString("https://127.0.0.1:%1/youtube/framed").arg(standin.httpsPort());
        ZT* zt = client.make({"mode=test", QString("session_id=") + demo::egor.session});
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL; }, 20000));
        auto* own = new Broadcast(zt->me, Broadcast::YOUTUBE, double(TimeUtils::serverTime()), zt);
        own->setStreamName(kVideo);
        own->setDuration(300);
        own->setTitle("Framed");
        DisplayCalls::publishBroadcast(own, false);
        QVERIFY(waitUntil([&] { return youtubeBox(zt) != nullptr; }, 15000));
        const QJsonArray loads = standin.waitForCall("http", "youtube/embed", 1, 0, 30000);
        QVERIFY2(!loads.isEmpty(), "the hosting's frame was not let in");
        client.resetClient();
    }

    // Vera starts the video; Egor, who comes into her room later, plays it at the point hers
    // is at (within a second), in the stand-in's player page over TLS.
    void secondClientPlaysAtTheSameOffset()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        peer.tell("start " + kVideo);
        const QString started = peer.hear("started", 60000);
        QVERIFY2(!started.isEmpty(), qPrintable(peer.heard.join('\n')));
        const QString id = started.section(' ', 1);

        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::egor.session);
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && Broadcasts::getBroadcast(id); }, 30000));
        // Some seconds later than Vera, so the join point is not the start.
        QVERIFY(waitUntil([&] { return TimeUtils::serverTime() - Broadcasts::getBroadcast(id)->startTS() > 3000; }, 30000));
        RoomNavigator::play(demo::vera.id);
        QVERIFY(waitUntil([&] { return youtubeBox(zt) != nullptr; }, 30000));
        DisplayBoxYoutube* box = youtubeBox(zt);
        QCOMPARE(box->broadcast()->streamName(), kVideo);
        QCOMPARE(box->broadcast()->duration(), 300);
        QVERIFY2(waitUntil([&] { return playing(box); }, 30000), qPrintable(box->notice()));
        QCOMPARE(box->currentState(), QString("other"));
        // Past the start's seek: Egor's video is where the start time says (a loaded machine
        // takes its time to get there).
        const auto atStartPoint = [&] {
            const QString p = position(box);
            const double at = p.section(' ', 1, 1).toDouble();
            const double pos = p.section(' ', 2, 2).toDouble();
            return pos > 0 && std::abs(pos - std::fmod((at - box->broadcast()->startTS()) / 1000.0, 300.0)) < 1.0;
        };
        QVERIFY2(waitUntil(atStartPoint, 30000), qPrintable(position(box)));

        peer.tell("pos");
        const QString theirs = peer.hear("pos ");
        const QString mine = position(box);
        QVERIFY(!theirs.isEmpty());
        const double theirAt = theirs.section(' ', 1, 1).toDouble();
        const double theirPos = theirs.section(' ', 2, 2).toDouble();
        const double myAt = mine.section(' ', 1, 1).toDouble();
        const double myPos = mine.section(' ', 2, 2).toDouble();
        QVERIFY(theirPos > 0 && myPos > 0);
        // Where Vera's video is now, against where Egor's is.
        const double expected = std::fmod(theirPos + (myAt - theirAt) / 1000.0, 300.0);
        QVERIFY2(std::abs(myPos - expected) < 1.0,
                 qPrintable(QStringLiteral("Egor at %1 s, Vera's video at %2 s").arg(myPos).arg(expected)));
        // And both where the start time says.
        const double sinceStart = (myAt - box->broadcast()->startTS()) / 1000.0;
        QVERIFY2(std::abs(myPos - std::fmod(sinceStart, 300.0)) < 1.5,
                 qPrintable(QStringLiteral("at %1 s, %2 s since the start").arg(myPos).arg(sinceStart)));

        // The room with the box playing: the picture is the video's, not a blank page.
        QQuickItem* page = nullptr;
        QVERIFY(waitUntil(
            [&] {
            const QList<QQuickItem*> found = findItems(window->contentItem(), "youtubePage");
            page = found.isEmpty() ? nullptr : found.first();
            return page && page->width() > 100;
            },
            30000));
        QImage shot;
        QVERIFY2(waitUntil(
                     [&] {
            box->onEnterFrame();
            shot = window->grabWindow();
            return variedPoints(shot, page) > 10;
                     },
                     30000),
                 "the player's page shows no picture");
        save(shot, "kinds_room_youtube.png");

        // The start popup with a video looked up.
        auto* popup = new PopUpYoutubeStart(zt->popuper);
        popup->setVideoId("zTstandIn02");
        zt->popuper->show(popup);
        QVERIFY(waitUntil([&] { return popup->startEnabled() && !popup->videoTitle().isEmpty(); }, 30000));
        QCOMPARE(popup->videoTitle(), QString("Night train to the coast"));
        QCOMPARE(popup->duration(), 300);
        // The room's other pictures may still load; the thumbnail is one request on loopback.
        QTest::qWait(1500);
        save(window->grabWindow(), "kinds_youtube_start.png");
        zt->popuper->hideAll();

        peer.stop();
        FrameClock::instance()->stop();
    }
};

ZT_PEER_MAIN_WITH(QGuiApplication, TestKindsYouTubeStandin, Peer, WebPlatform::beforeApplication())

#include "test_kinds_youtube_standin.moc"
