// VK video broadcasts: which texts hold a player link, the checks on the page address and on
// the addresses a page names, what is read from fixture pages and in which order the MP4
// files are tried, the start second and the time text; the start popup against a scripted
// proxy (stale replies, failures, the broadcast it starts) and the box's playing rules.

#include "broadcast-kinds/vkvideo.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "kindsfixture.h"
#include "platform/web/webplatform.h"
#include "support/scriptednam.h"
#include "utils/timeutils.h"

#include <QFile>
#include <QtTest>

namespace {
const QString kPage = QStringLiteral("https://vk.com/video_ext.php?oid=-1&id=456239017&hash=9f1c2");

// A page as the proxy returns it: the player's parameters, with escaped slashes in its JSON.
QString fixturePage()
{
    return QStringLiteral("<html><script>var p = \"oid=-1&thumb=https://sun9-1.userapi.com/impg/c85/cover_1.jpg&duration=212"
                          "&title=a+b%2Bc&duration=999\";\n"
                          "var v = {\"url240\":\"https://cs1.vkuser.net\\/7\\/u1\\/videos\\/clip.240.mp4?extra=C3\","
                          "\"url360\":\"https://cs1.vkuser.net\\/7\\/u1\\/videos\\/clip.360.mp4?extra=B2-x\","
                          "\"url720\":\"https://cs1.vkuser.net\\/7\\/u1\\/videos\\/clip.720.mp4?extra=D4\"};\n"
                          "var c = \"cache360=https://cs9.vkuser.net/c/clip.360.mp4?extra=E5&cache720=https://cs9.vkuser.net/c/clip.720.mp4?extra=F6\";"
                          "</script></html>");
}
} // namespace

class TestKindsVK : public QObject
{
    Q_OBJECT
    KindsFixture f;
    ScriptedNam* nam = nullptr;

    // A VK broadcast in a room, room 2 (the one the tests show) unless told.
    Broadcast* vkBroadcast(int owner, const QString& page, int duration, double startTS, int room = 2)
    {
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(owner));
        Broadcast* b = Broadcasts::startPublish(u, Broadcast::VK, page, startTS, "ru", duration, "Clip", {},
                                                KindsFixture::uid(room));
        FunctionUtils::update(); // the boxes are laid out
        return b;
    }
    DisplayBoxVK* boxOf(Broadcast* b) const
    {
        return qobject_cast<DisplayBoxVK*>(f.boxes()->getBoxByBroadcastId(b->id()));
    }
    static QString proxiedUrl(const ScriptedNam::Request& r) { return r.var("url"); }

private slots:
    void init()
    {
        f.setUpKinds();
        f.boxes()->setSize(1000, 400);
        nam = new ScriptedNam;
        JSONAPI::setNetwork(nam);
    }
    void cleanup()
    {
        f.tearDownKinds();
        JSONAPI::setNetwork(nullptr);
        delete nam;
        nam = nullptr;
    }

    void acceptance_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("page");
        QTest::newRow("bare link") << "vk.com/video_ext.php?oid=-1&id=2&hash=ab_c"
                                   << "https://vk.com/video_ext.php?oid=-1&id=2&hash=ab_c";
        QTest::newRow("scheme and blanks") << "  http://vk.com/video_ext.php?oid=1&id=2 \n"
                                           << "https://vk.com/video_ext.php?oid=1&id=2";
        QTest::newRow("embed code, the quote ends it")
            << "<iframe src=\"https://vk.com/video_ext.php?oid=-7&id=45&hash=f0\" width=\"640\"></iframe>"
            << "https://vk.com/video_ext.php?oid=-7&id=45&hash=f0";
        QTest::newRow("a blank ends it") << "see vk.com/video_ext.php?oid=1&id=2 now"
                                         << "https://vk.com/video_ext.php?oid=1&id=2";
        QTest::newRow("a subdomain's link") << "https://m.vk.com/video_ext.php?id=3"
                                            << "https://vk.com/video_ext.php?id=3";
        QTest::newRow("first of two") << "vk.com/video_ext.php?id=1 vk.com/video_ext.php?id=2"
                                      << "https://vk.com/video_ext.php?id=1";
        QTest::newRow("letter case counts") << "VK.COM/video_ext.php?oid=1&id=2"
                                            << "";
        QTest::newRow("no query characters") << "vk.com/video_ext.php?\""
                                             << "";
        QTest::newRow("another page") << "vk.com/video-1_2?list=abc"
                                      << "";
        QTest::newRow("another site") << "example.org/video_ext.php?id=1"
                                      << "";
        QTest::newRow("11 characters") << "vk.com/a?b="
                                       << "";
        QTest::newRow("empty") << "   "
                               << "";
    }
    void acceptance()
    {
        QFETCH(QString, text);
        QFETCH(QString, page);
        QCOMPARE(VKVideo::acceptLink(text), page);
    }

    // A broadcast's page address comes from another client: only https VK player pages.
    void pageAddressCheck_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("player page") << kPage << true;
        QTest::newRow("host in capitals") << "https://VK.com/video_ext.php?id=1" << true;
        QTest::newRow("plain http") << "http://vk.com/video_ext.php?id=1" << false;
        QTest::newRow("other host") << "https://vk.com.example.org/video_ext.php?id=1" << false;
        QTest::newRow("subdomain") << "https://evil.vk.com/video_ext.php?id=1" << false;
        QTest::newRow("other path") << "https://vk.com/al_video.php?id=1" << false;
        QTest::newRow("no query") << "https://vk.com/video_ext.php" << false;
        QTest::newRow("a port") << "https://vk.com:8443/video_ext.php?id=1" << false;
        QTest::newRow("user info") << "https://a@vk.com/video_ext.php?id=1" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
    }
    void pageAddressCheck()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(VKVideo::isPageAddress(QUrl(url)), ok);
        QCOMPARE(VKVideo::fetchPage(QUrl(url)) != nullptr, ok);
        if (ok) {
            const ScriptedNam::Request r = nam->requests.last();
            QCOMPARE(r.url.toString(QUrl::RemoveQuery), AppSettings::get().platformSite + "social/proxy/");
            QCOMPARE(proxiedUrl(r), QUrl(url).toString());
        } else {
            QVERIFY(nam->requests.isEmpty());
        }
    }

    void pageInfo()
    {
        const VKVideo::PageInfo info = VKVideo::readInfo(fixturePage());
        QCOMPARE(info.preview, QString("https://sun9-1.userapi.com/impg/c85/cover_1.jpg"));
        QCOMPARE(info.duration, 212); // the first match
        QCOMPARE(info.title, QString("a b c")); // decoded before the pluses become blanks
        QCOMPARE(VKVideo::readInfo("title=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82+%E2%80%93+1").title, QString("Привет – 1"));

        // What a page lacks is empty or 0; a cover elsewhere than on the VK hosts, or over
        // plain http, does not count as one.
        const VKVideo::PageInfo none = VKVideo::readInfo("<html>private</html>");
        QVERIFY(none.preview.isEmpty() && none.title.isEmpty());
        QCOMPARE(none.duration, 0);
        QVERIFY(VKVideo::readInfo("thumb=http://sun9-1.userapi.com/c.jpg").preview.isEmpty());
        QVERIFY(VKVideo::readInfo("thumb=https://tracker.example.org/c.jpg").preview.isEmpty());
        QVERIFY(VKVideo::readInfo("thumb=https://userapi.com.example.org/c.jpg").preview.isEmpty());
        QCOMPARE(VKVideo::readInfo("thumb=https:\\/\\/sun9-1.userapi.com\\/c.jpg").preview.size(), 0); // "://" is required
        QCOMPARE(VKVideo::readInfo("thumb=https://sun9.userapi.com\\/a\\/c.jpg").preview,
                 QString("https://sun9.userapi.com/a/c.jpg"));
        QCOMPARE(VKVideo::readInfo("duration=99999999999999").duration, 0);
    }

    // The order: 480, then 360, 240, 720, each bare and then under its "cache" key; the
    // same address found twice is tried twice.
    void streamOrder()
    {
        QCOMPARE(VKVideo::streamUrls(fixturePage()),
                 (QStringList{"https://cs1.vkuser.net/7/u1/videos/clip.360.mp4?extra=B2-x",
                              "https://cs9.vkuser.net/c/clip.360.mp4?extra=E5",
                              "https://cs1.vkuser.net/7/u1/videos/clip.240.mp4?extra=C3",
                              "https://cs1.vkuser.net/7/u1/videos/clip.720.mp4?extra=D4",
                              "https://cs9.vkuser.net/c/clip.720.mp4?extra=F6"}));
        // Only under "cache480=": found by both searches.
        QCOMPARE(VKVideo::streamUrls("x cache480=https://cs2.vkuser.net/v.480.mp4?extra=Z9 y"),
                 (QStringList{"https://cs2.vkuser.net/v.480.mp4?extra=Z9", "https://cs2.vkuser.net/v.480.mp4?extra=Z9"}));
        // Files elsewhere, over plain http or without a signature are never played.
        QVERIFY(VKVideo::streamUrls("https://files.example.org/v.480.mp4?extra=A1 "
                                    "http://cs2.vkuser.net/v.360.mp4?extra=A2 "
                                    "https://cs2.vkuser.net/v.240.mp4?extra= "
                                    "https://cs2.vkuser.net/v.720.mp4")
                    .isEmpty());
        QVERIFY(VKVideo::streamUrls("<html>no video</html>").isEmpty());
    }

    void startSeconds_data()
    {
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("address");
        const QString mp4 = QStringLiteral("https://cs1.vkuser.net/v.360.mp4?extra=B2");
        QTest::newRow("612.5 s of 300") << qint64(612500) << 300 << 13 << mp4 + "&start=13";
        QTest::newRow("599.4 s of 300") << qint64(599400) << 300 << 299 << mp4 + "&start=299";
        QTest::newRow("600.2 s of 300") << qint64(600200) << 300 << 0 << mp4;
        QTest::newRow("just started") << qint64(300) << 300 << 0 << mp4;
        QTest::newRow("no duration") << qint64(612500) << 0 << 0 << mp4;
        QTest::newRow("a clock behind the start") << qint64(-2000) << 300 << 0 << mp4;
    }
    void startSeconds()
    {
        QFETCH(qint64, agoMs);
        QFETCH(int, duration);
        QFETCH(int, second);
        QFETCH(QString, address);
        const qint64 start = 1700000000000;
        QCOMPARE(VKVideo::startSecond(start + agoMs, start, duration), second);
        QCOMPARE(VKVideo::playAddress("https://cs1.vkuser.net/v.360.mp4?extra=B2", second).toString(), address);
    }

    void timeText()
    {
        QCOMPARE(VKVideo::getTimeStr(90000, 300), QString("2 / 5 m"));
        QCOMPARE(VKVideo::getTimeStr(389000, 300), QString("1 / 5 m")); // the position wraps
        QCOMPARE(VKVideo::getTimeStr(0, 630), QString("0 / 11 m"));
        QCOMPARE(VKVideo::getTimeStr(50000, 0), QString("0 / 0 m"));
    }

    // The popup reads the page for each new address; a late reply for an address the input
    // no longer holds changes nothing; a page without a cover, or one that cannot be read,
    // keeps the start button off with its line.
    void popupReadsThePage()
    {
        auto* popup = new PopUpVideoVKStart(f.zt->popuper);
        f.zt->popuper->show(popup);
        QCOMPARE(popup->state(), QString("empty"));
        QVERIFY(popup->startEnabled());
        popup->startClick();
        QCOMPARE(f.popupText(), QString("wrong_link_to_video_try_different_link"));
        QVERIFY(!popup->isCleanedUp()); // parked under the system popup, not closed
        f.zt->popuper->hideAll();
        popup = new PopUpVideoVKStart(f.zt->popuper);
        f.zt->popuper->show(popup);

        popup->inputChanged("<iframe src=\"" + kPage + "\"></iframe>");
        QCOMPARE(popup->videoPlayerURL(), kPage);
        QCOMPARE(popup->state(), QString("loading"));
        QVERIFY(!popup->startEnabled());
        QCOMPARE(nam->openCount(), 1);
        QCOMPARE(proxiedUrl(nam->requests.last()), kPage);
        popup->inputChanged(kPage + " "); // the same address: no second fetch
        QCOMPARE(nam->requests.size(), 1);

        const QString other = QStringLiteral("https://vk.com/video_ext.php?oid=-1&id=2");
        QPointer<ScriptedReply> first = nam->requests.first().reply;
        popup->inputChanged(other);
        QCOMPARE(nam->requests.size(), 2);
        if (first)
            first->answer(fixturePage().toUtf8());
        QCOMPARE(popup->state(), QString("loading"));
        QVERIFY(popup->videoTitle().isEmpty());

        QVERIFY(nam->answer("", "title=Other&duration=61&thumb=https://sun9-2.userapi.com/x/o.jpg"));
        QCOMPARE(popup->state(), QString("normal"));
        QCOMPARE(popup->videoTitle(), QString("Other"));
        QCOMPARE(popup->duration(), 61);
        QCOMPARE(popup->videoPreviewURL(), QString("https://sun9-2.userapi.com/x/o.jpg"));
        QVERIFY(popup->startEnabled());

        // No cover: "block", and nothing of the last page stays.
        popup->inputChanged(kPage);
        QVERIFY(nam->answer("", "duration=5&title=Private"));
        QCOMPARE(popup->state(), QString("block"));
        QCOMPARE(popup->notice(), QString("vk_no_preview"));
        QVERIFY(popup->videoPreviewURL().isEmpty());
        QVERIFY(!popup->startEnabled());
        f.chat->calls.clear();
        popup->startClick();
        QVERIFY(f.lastPublish().isEmpty());

        // The proxy fails, or refuses: a clear line and no start.
        popup->inputChanged(other);
        QVERIFY(nam->fail(""));
        QCOMPARE(popup->state(), QString("failed"));
        QCOMPARE(popup->notice(), QString("vk_page_failed"));
        QVERIFY(!popup->startEnabled());
        popup->inputChanged(kPage);
        QVERIFY(nam->answer("", "forbidden", 403));
        QCOMPARE(popup->state(), QString("failed"));

        // Text without a link: back to "empty", and the open fetch is dropped.
        popup->inputChanged(other + "&x=1");
        popup->inputChanged("nothing here at all");
        QCOMPARE(popup->state(), QString("empty"));
        QVERIFY(popup->videoPlayerURL().isEmpty());
        QCOMPARE(nam->openCount(), 0);
    }

    // The help label and link open the help desk's article in a browser.
    void helpArticle()
    {
        static QList<QUrl> opened;
        opened.clear();
        WebPlatform::setBrowserOpener([](const QUrl& url) {
            opened << url;
            return true;
        });
        PopUpVideoVKStart popup;
        popup.helpClick();
        WebPlatform::setBrowserOpener(nullptr);
        QCOMPARE(opened, QList<QUrl>{QUrl(AppSettings::get().helpDesk + "support/solutions/articles/1000183927")});
    }

    // The start: the broadcast carries the page address, length, title and cover; with a
    // parent broadcast it waits for that room's owner.
    void popupStarts()
    {
        auto* popup = new PopUpVideoVKStart(f.zt->popuper);
        f.zt->popuper->show(popup);
        popup->inputChanged(kPage);
        QVERIFY(nam->answer("", fixturePage().toUtf8()));
        const qint64 before = TimeUtils::serverTime();
        popup->startClick();
        QVERIFY(!popup->isShown());
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), Broadcast::VK);
        QCOMPARE(args.value(1).toString(), kPage);
        QVERIFY(args.value(2).toLongLong() >= before && args.value(2).toLongLong() <= TimeUtils::serverTime());
        QCOMPARE(args.value(3).toInt(), 212);
        QCOMPARE(args.value(4).toString(), QString("a b c"));
        QCOMPARE(args.value(7).toString(), QString("https://sun9-1.userapi.com/impg/c85/cover_1.jpg"));

        f.chat->calls.clear();
        Broadcast* parent = vkBroadcast(2, kPage, 300, double(TimeUtils::serverTime()), 3);
        popup = new PopUpVideoVKStart(f.zt->popuper);
        popup->setParentBroadcast(parent);
        popup->setVideoPlayerURL(kPage); // preset by the opener
        f.zt->popuper->show(popup);
        popup->opened();
        QCOMPARE(popup->state(), QString("loading"));
        QVERIFY(nam->answer("", fixturePage().toUtf8()));
        popup->startClick();
        QVERIFY(f.lastPublish().isEmpty());
        QCOMPARE(f.waits.size(), 1);
        QCOMPARE(f.waits.first().broadcast->roomId(), KindsFixture::uid(2));
        f.waits.first().start([](bool) {});
        QCOMPARE(f.lastPublish().value(6).toString(), KindsFixture::uid(2));
    }

    // A viewer's box checks the page address before it asks the proxy, starts at the
    // broadcast's second, and takes the next file when one is not found.
    void boxPlaysInOrder()
    {
        Broadcast* evil = vkBroadcast(2, "https://evil.example.org/video_ext.php?id=1", 300,
                                      double(TimeUtils::serverTime()));
        Broadcast* b = vkBroadcast(3, kPage, 300, double(TimeUtils::serverTime() - 30200));
        f.enterRoom(2);
        DisplayBoxVK* refused = boxOf(evil);
        QVERIFY(refused);
        QCOMPARE(nam->requests.size(), 1); // the other box's
        QCOMPARE(proxiedUrl(nam->requests.first()), kPage);
        QVERIFY(refused->statusVisible());
        QCOMPARE(refused->notice(), QString("vk_video_failed"));

        DisplayBoxVK* box = boxOf(b);
        QVERIFY(box);
        QCOMPARE(box->currentState(), QString("loading"));
        QCOMPARE(proxiedUrl(nam->requests.last()), kPage);
        box->setPaused(true); // before the stream exists: it holds when the stream starts
        // The page takes 7 s to come: the file starts at the room's second then.
        Timers::advance(7000);
        QVERIFY(nam->answer("", fixturePage().toUtf8()));
        QVERIFY(box->player());
        QCOMPARE(box->seekTime(), 37);
        QCOMPARE(box->videoURL(), QString("https://cs1.vkuser.net/7/u1/videos/clip.360.mp4?extra=B2-x"));
        QCOMPARE(box->player()->source().toString(), box->videoURL() + "&start=37");
        QVERIFY(box->player()->isPaused());
        QCOMPARE(box->currentState(), QString("other"));
        QCOMPARE(box->controls(), QStringList{"sound"});
        QCOMPARE(box->streamURLS().size(), 4);

        box->onNotFound();
        QCOMPARE(box->videoURL(), QString("https://cs9.vkuser.net/c/clip.360.mp4?extra=E5"));
        QCOMPARE(box->player()->source().toString(), box->videoURL() + "&start=37");
        for (int i = 0; i < 4; ++i)
            box->onNotFound();
        QVERIFY(box->statusVisible());
        QCOMPARE(box->notice(), QString("vk_video_failed"));

        // The end of the file: the room's video starts over, so it does not stay complete.
        box->onPlayStopped();
        QVERIFY(!box->isComplete());
        QCOMPARE(box->seekTime(), 0);
        QCOMPARE(box->player()->source().toString(), box->videoURL());
    }

    // Removing the box while the page is on its way leaves nothing playing.
    void removedWhileReading()
    {
        Broadcast* b = vkBroadcast(2, kPage, 300, double(TimeUtils::serverTime()));
        f.enterRoom(2);
        QPointer<DisplayBoxVK> box = boxOf(b);
        QVERIFY(box);
        QCOMPARE(nam->openCount(), 1);
        box->remove();
        QVERIFY(box->isRemoved());
        QCOMPARE(nam->openCount(), 0); // the fetch is dropped
        QVERIFY(!box->player());
    }

    // The replay popup's player: from 0, seeks with the fraction cut, stops at the end.
    void replayPlayer()
    {
        Broadcast* b = vkBroadcast(3, kPage, 212, double(TimeUtils::serverTime() - 100000), 3);
        DisplayBoxVK player;
        player.setBroadcast(b);
        player.setIsPlayerPopUp(true);
        QVERIFY(nam->answer("", fixturePage().toUtf8()));
        QCOMPARE(player.seekTime(), 0);
        QCOMPARE(player.player()->source().toString(), player.videoURL());
        ReplayFace* face = ReplayFace::of(&player);
        QVERIFY(face);
        QCOMPARE(face->replayDuration(), 212.0);
        face->replaySeek(42.9);
        QCOMPARE(player.seekTime(), 42);
        QCOMPARE(player.player()->source().toString(), player.videoURL() + "&start=42");
        player.onEnterFrame();
        QVERIFY(player.currentTime() >= 42 && player.currentTime() <= 43);
        face->setReplayPaused(true);
        QVERIFY(player.player()->isPaused());
        face->replaySeek(100); // paused again at once after the seek
        QVERIFY(player.player()->isPaused());
        player.onPlayStopped();
        QVERIFY(face->replayComplete()); // no loop: the popup shows it done
        face->replayRelease();
        QVERIFY(!player.player());
        QVERIFY(!player.videoVisible());
    }

    // The stand-in's fixture page as the client reads it: the cover and files it names are
    // on the content host, which the client's settings allow only on loopback.
    void standinFixturePage()
    {
        QFile page(QStringLiteral(ZT_SOURCE_DIR "/standin/vk-pages/1.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(page.readAll());
        text.replace("{files_escaped}", "https://127.0.0.1:4443\\/content\\/vk\\/");
        text.replace("{files}", "https://127.0.0.1:4443/content/vk/");
        QVERIFY(VKVideo::streamUrls(text).isEmpty()); // loopback is not a VK host by default
        AppSettings::get().vkMediaHosts = {"127.0.0.1"};
        QCOMPARE(VKVideo::streamUrls(text), (QStringList{"https://127.0.0.1:4443/content/vk/clip_hd.480.mp4?extra=Aq1-x_9",
                                                         "https://127.0.0.1:4443/content/vk/clip.360.mp4?extra=Bq2-y_8",
                                                         "https://127.0.0.1:4443/content/vk/clip.360.mp4?extra=Bq2-y_8"}));
        const VKVideo::PageInfo info = VKVideo::readInfo(text);
        QCOMPARE(info.preview, QString("https://127.0.0.1:4443/content/vk/clip.jpg"));
        QCOMPARE(info.duration, 120);
        QCOMPARE(info.title, QString("Test pattern – a clock, two minutes"));
    }
};

QTEST_MAIN(TestKindsVK)
#include "test_kinds_vk.moc"
