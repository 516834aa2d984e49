// A VK video broadcast between two real clients against zt-standin: Vera (the same executable
// started with "--peer", a client of its own) pastes a player link into the start popup, which
// reads the page through the platform site's proxy, and starts the broadcast in her room.
// Egor comes into the room later: his box reads the page again, skips the file the page names
// that is not there, and plays the next one from the second the broadcast has reached, at
// the same point of the video as Vera's own box. The proxy answers for VK player pages only.
//
//   parent -> peer   "start <page address>"   "pos"   "quit"
//   peer -> parent   "ready"   "started <broadcast id> <title>"   "pos <ms>"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/zt.h"
#include "broadcast-kinds/vkvideo.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplayboxes.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QtTest>

using namespace zt::test;

namespace {

const QString kPage = QStringLiteral("https://vk.com/video_ext.php?oid=-1&id=1&hash=5e1f");

DisplayBoxVK* vkBoxOf(ZT* zt, const QString& broadcastId)
{
    return qobject_cast<DisplayBoxVK*>(zt->ztlayout->stream->boxes()->getBoxByBroadcastId(broadcastId));
}

// Where a box's video is now: the second it was started from and the stream's own time.
qint64 positionMs(DisplayBoxVK* box)
{
    return box && box->player() ? qint64(box->seekTime()) * 1000 + box->player()->time() : -1;
}

// Playing: pictures shown, and the clock moving.
bool playing(DisplayBoxVK* box)
{
    return box && box->player() && box->player()->decodedFrames() > 10 && box->player()->time() > 0;
}

// ---- the owner's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        media::MediaMixer::setForceSilent(true);
        ZT* zt = startRoomClient(client, settings, demo::vera);
        if (!zt)
            return 3;
        RoomNavigator::play(demo::vera.id);
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        if (verb == "start") {
            auto* popup = new PopUpVideoVKStart(zt->popuper);
            zt->popuper->show(popup);
            popup->inputChanged("<iframe src=\"" + line.section(' ', 1) + "\" width=\"640\" height=\"360\"></iframe>");
            if (!waitUntil([&] { return popup->state() != "loading"; }, 30000) || popup->state() != "normal")
                return PeerCommands::say("failed popup " + popup->state());
            const QString title = popup->videoTitle();
            popup->startClick();
            const QString me = zt->me->id();
            Broadcast* own = nullptr;
            if (!waitUntil(
                    [&] {
                // The one with a box: an earlier run's broadcast may still be listed.
                own = nullptr;
                for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(me))
                    if (vkBoxOf(zt, b->id()))
                        own = b;
                return own != nullptr;
                    },
                    30000))
                return PeerCommands::say("failed no box");
            box = vkBoxOf(zt, own->id());
            box->setOnStage(true);
            if (!waitUntil([&] { return playing(box); }, 30000))
                return PeerCommands::say("failed not playing");
            PeerCommands::say("started " + own->id() + " " + title);
        } else if (verb == "pos") {
            PeerCommands::say("pos " + QString::number(positionMs(box)));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QPointer<DisplayBoxVK> box;
};

} // namespace

class TestKindsVKStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start({}), qPrintable(standin.errorString()));
    }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void viewerPlaysAtTheOwnersPoint()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        peer.tell("start " + kPage);
        const QString started = peer.hear("started", 40000);
        QVERIFY2(!started.isEmpty(), qPrintable(peer.heard.join(" | ")));
        const QString id = started.section(' ', 1, 1);
        QCOMPARE(started.section(' ', 2), QString("Test pattern – a clock, two minutes"));

        ZT* zt = startRoomClient(client, standin.settingsFile(), demo::egor);
        QVERIFY(zt);
        // Late enough that the viewer starts past the beginning.
        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(id) != nullptr; }, 30000));
        Broadcast* b = Broadcasts::getBroadcast(id);
        QCOMPARE(b->type(), Broadcast::VK);
        QCOMPARE(b->streamName(), kPage);
        QCOMPARE(b->duration(), 120);
        QVERIFY(b->coverURL().startsWith("https://127.0.0.1:"));
        QVERIFY(b->coverURL().endsWith("/content/vk/clip.jpg"));
        QTest::qWait(3000);
        RoomNavigator::play(demo::vera.id);
        DisplayBoxVK* box = nullptr;
        QVERIFY(waitUntil([&] { return (box = vkBoxOf(zt, id)) != nullptr; }, 30000));
        box->setOnStage(true);
        QVERIFY2(waitUntil([&] { return playing(box); }, 30000),
                 qPrintable(box->player() ? box->player()->errorString() : box->notice()));
        QCOMPARE(box->currentState(), QString("other"));
        // The 480 file the page names first is not on the file host: the 360 one plays.
        QVERIFY(box->videoURL().contains("/content/vk/clip.360.mp4?extra="));
        QVERIFY(box->seekTime() >= 3);
        QCOMPARE(box->player()->source().toString(), box->videoURL() + "&start=" + QString::number(box->seekTime()));
        QCOMPARE(box->player()->videoWidth(), 640);

        // Both at the same point of the video, within a second, a few times over.
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(700);
            peer.tell("pos");
            const QString heard = peer.hear("pos ", 30000);
            QVERIFY(!heard.isEmpty());
            const qint64 theirs = heard.section(' ', 1).toLongLong();
            const qint64 mine = positionMs(box);
            QVERIFY2(theirs > 0 && qAbs(theirs - mine) < 1000, qPrintable(QString("%1 vs %2").arg(theirs).arg(mine)));
        }
    }

    // The files are played over https with the host's certificate checked: a client that
    // does not trust the stand-in's test CA plays nothing and says so.
    void untrustedFileHostPlaysNothing()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        peer.tell("start " + kPage);
        const QString started = peer.hear("started", 40000);
        QVERIFY2(!started.isEmpty(), qPrintable(peer.heard.join(" | ")));
        const QString id = started.section(' ', 1, 1);
        ZT* zt = startRoomClient(client, standin.settingsFile(), demo::egor);
        QVERIFY(zt);
        AppSettings::get().caFile.clear(); // the system's CAs only
        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(id) != nullptr; }, 30000));
        RoomNavigator::play(demo::vera.id);
        DisplayBoxVK* box = nullptr;
        QVERIFY(waitUntil([&] { return (box = vkBoxOf(zt, id)) != nullptr; }, 30000));
        QVERIFY(waitUntil([&] { return box->statusVisible(); }, 30000));
        QVERIFY(!box->notice().isEmpty());
        QVERIFY(box->streamURLS().isEmpty());
        QVERIFY(!box->player() || box->player()->decodedFrames() == 0);
    }

    // The proxy reads VK player pages and nothing else.
    void proxyIsNoOpenProxy()
    {
        auto proxied = [this](const QString& url) {
            return standin.httpGet("site/social/proxy/?url=" + QString::fromLatin1(QUrl::toPercentEncoding(url))).status;
        };
        QCOMPARE(proxied(kPage), 200);
        QCOMPARE(proxied("https://vk.com/video_ext.php?oid=-1&id=77"), 404);
        QCOMPARE(proxied(standin.httpUrl("site/rpc").toString()), 403);
        QCOMPARE(proxied("https://example.org/video_ext.php?id=1"), 403);
        QCOMPARE(proxied("http://vk.com/video_ext.php?id=1"), 403);
        QCOMPARE(proxied("https://vk.com/feed?id=1"), 403);
        QCOMPARE(proxied("https://vk.com/video_ext.php?id=../../etc/passwd"), 404);
        QCOMPARE(standin.httpGet("content/vk/clip.360.mp4").status, 404); // no signature
        QCOMPARE(standin.httpGet("content/vk/clip.360.mp4?extra=x&start=-1").status, 400);
    }
};

ZT_PEER_GUI_TEST_MAIN(TestKindsVKStandin, Peer)

#include "test_kinds_vk_standin.moc"
