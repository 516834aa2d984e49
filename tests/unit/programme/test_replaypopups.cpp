// The replay popups over fake players of each kind: the watched seconds of each stay and where
// they go, the play button and the play line, the size toggle, a kind without a player, and the
// owner's play, download and delete.

#include "../display/displayfixture.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "broadcast-kinds/replayface.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "layout/display/broadcast.h"
#include "platform/clock/frameclock.h"
#include "platform/web/webplatform.h"
#include "programme/newspage.h"
#include "programme/replaypopups.h"
#include "support/scriptednam.h"
#include "translator/qntallymere.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

// A player as the popups see it: a ReplayFace whose state the test sets.
class FakeReplay : public QObject, public ReplayFace
{
    Q_OBJECT
    Q_PROPERTY(QString videoURL MEMBER videoURL)
public:
    // The player's state is plain fields: a test sets them and the popup reads them through the
    // overrides below. Nothing here runs by itself, so the position moves only when the test or a
    // seek changes it.
    double time = 0;
    double duration = 0;
    bool paused = false;
    bool complete = false;
    QList<double> seeks;
    // Counts releases instead of remembering that one happened, so a test can require exactly one
    // per closed popup.
    int releases = 0;
    QString videoURL;
    static inline QList<QPointer<FakeReplay>> made;

    FakeReplay() { made << this; }
    double replayTime() const override { return time; }
    double replayDuration() const override { return duration; }
    bool replayPaused() const override { return paused; }
    void setReplayPaused(bool p) override { paused = p; }
    bool replayComplete() const override { return complete; }
    // A seek lands at once and ends the completed state. Without that reset a replay click would
    // leave the player finished, and the next frame would show the replay glyph again.
    void replaySeek(double s) override
    {
        seeks << s;
        time = s;
        complete = false;
    }
    void replayRelease() override { ++releases; }
};

namespace {
// The opener is a free function with no object to write to, so the addresses go to this list. It
// outlives a single test, which is why init() empties it.
QList<QUrl> g_opened;
bool recordOpen(const QUrl& url)
{
    g_opened << url;
    return true;
}
} // namespace

// Each test opens a popup by class name, puts a state into its fake player, moves virtual time by
// hand and closes or covers the popup. The watched seconds then turn up either as recorded
// "addReplayStat" calls, read by stats(), or as statistics events, collected in `events`.
class TestReplayPopups : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    std::unique_ptr<ScriptedNam> nam;
    std::unique_ptr<QQmlEngine> engine;
    QTemporaryDir dir;
    // Kept in the order of the sink's first four arguments, for example ("user_actions",
    // "replay_seconds", "", 12.0). The sink's fifth argument is dropped.
    QList<std::tuple<QString, QString, QString, double>> events;

    // A view like the players' own: the inputs as properties, the face as `player`.
    QUrl fakeView()
    {
        const QString path = dir.filePath("FakePlayerView.qml");
        QFile file(path);
        // The view is written on the first call only, since the directory lasts as long as the
        // test object. QFile closes and flushes as it leaves scope, so the file is complete before
        // the returned address is loaded.
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write("import QtQuick\nimport ZT.TestReplay\nItem {\n"
                       "  property string videoID\n  property string broadcastId\n  property var broadcast\n"
                       "  property bool isPlayerPopUp: false\n  readonly property QtObject player: FakeReplay {}\n}\n");
        return QUrl::fromLocalFile(path);
    }
    // The place a popup's view gives its player.
    QQuickItem* host()
    {
        QQmlComponent c(engine.get());
        c.setData("import QtQuick\nItem { width: 440; height: 300 }", QUrl());
        auto* item = qobject_cast<QQuickItem*>(c.create());
        // create() hands the item to its caller. Parenting it to the engine lets engine.reset() in
        // cleanup() delete it.
        item->setParent(engine.get());
        return item;
    }
    // Opened by class name as the news cards do, shown, with its player in place.
    ReplayPopup* open(const QString& cls, const QVariantMap& fields)
    {
        // The cast gives null for a class that is not a replay popup, and then nothing is
        // attached. The player exists only after attach(), so tests may ask for playerView() or
        // face() only once this has returned.
        auto* p = qobject_cast<ReplayPopup*>(PopUpNavigator::open(cls, fields));
        if (p)
            p->attach(host());
        return p;
    }
    // ReplayFace is a plain interface and not a QObject, so dynamic_cast is needed to get from it
    // to the fake. The result is null when there is no popup.
    static FakeReplay* face(ReplayPopup* p) { return p ? dynamic_cast<FakeReplay*>(p->face()) : nullptr; }
    // One row per call, in the order sent, each row being that call's arguments. {{30}, {10}}
    // therefore means two calls with one number each, not one call with two.
    QList<QVariantList> stats() const
    {
        QList<QVariantList> out;
        for (const auto& c : f.chat->callsNamed("addReplayStat"))
            out << c.args;
        return out;
    }
    void after(qint64 ms)
    {
        // Time moves before the tick, so the frame already sees the new time. The whole span
        // reaches the popup as a single frame, however long it is.
        Timers::advance(ms);
        FrameClock::instance()->tick();
    }
    // A plain popup to lay over the current one, which ends that one's stay without closing it.
    ZTPopup* other()
    {
        auto* p = new ZTPopup(f.zt->popuper);
        f.zt->popuper->show(p);
        return p;
    }

private slots:
    // Has to run before any view is loaded: the module and type names are the ones that the QML
    // text in fakeView() imports and uses.
    void initTestCase() { qmlRegisterType<FakeReplay>("ZT.TestReplay", 1, 0, "FakeReplay"); }
    void init()
    {
        f.setUpDisplay();
        // With the clock stopped, frames come only from after(), so the counted seconds do not
        // depend on how fast the test runs.
        FrameClock::instance()->stop();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.logInAs(DisplayFixture::uid(1), 1000);
        f.zt->config->setInstId("s2");
        // Drops what the login sent, so the tests count only the calls of their own popups.
        f.chat->calls.clear();
        engine = std::make_unique<QQmlEngine>();
        FakeReplay::made.clear();
        // None for the hosted video in the test of a kind without a player.
        const bool none = QLatin1String(QTest::currentTestFunction()) == QLatin1String("kindWithoutPlayer");
        ReplayPlayers::add("youtube", none ? QUrl() : fakeView());
        ReplayPlayers::add("vk", fakeView());
        ReplayPlayers::add("vod", fakeView());
        events.clear();
        // The sink holds `this`, so cleanup() has to take it away again with Statistic::reset().
        Statistic::eventSink = [this](const QString& c, const QString& a, const QString& l, double v,
                                      const QVariant&) { events << std::make_tuple(c, a, l, v); };
        g_opened.clear();
        WebPlatform::setBrowserOpener(&recordOpen);
    }
    void cleanup()
    {
        // Popups close first, while the engine, the players and the links are still there: closing
        // reports seconds and releases the player.
        f.zt->popuper->hideAll();
        // No event loop runs between tests, so objects waiting for deleteLater() are deleted here
        // by hand, before the engine that their QML items belong to goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WebPlatform::setBrowserOpener(nullptr);
        Statistic::reset();
        engine.reset();
        f.tearDownDisplay();
        // JSONAPI holds a bare pointer to the scripted network, so it is cleared before the object
        // behind it is destroyed.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
    }

    void hostedVideoSeconds_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("openMs");
        QTest::addColumn<int>("seconds");
        QTest::newRow("capped at the length") << 60.0 << 75000 << 60;
        // 59.9 s stay under the cap of 60 and lose their fraction, giving 59 where rounding would
        // give 60.
        QTest::newRow("cut toward zero") << 60.0 << 59900 << 59;
        // A length of 0 is a cap of 0, so 30 s of stay count as 0. The call is still sent.
        QTest::newRow("length not known yet") << 0.0 << 30000 << 0;
    }
    void hostedVideoSeconds()
    {
        QFETCH(double, duration);
        QFETCH(int, openMs);
        QFETCH(int, seconds);
        ZTUser* author = PoolUsers::getUserById(DisplayFixture::uid(2));
        ReplayPopup* p = open("PopUpYouTubePlayer", {{"videoID", "dQw4"},
                                                     {"creationTime", QDateTime::fromMSecsSinceEpoch(5000)},
                                                     {"user", QVariant::fromValue<QObject*>(author)}});
        QVERIFY(p);
        QCOMPARE(p->playerView()->property("videoID").toString(), QString("dQw4"));
        QCOMPARE(p->user(), author);
        FakeReplay* fr = face(p);
        QVERIFY(fr);
        // For this kind the length comes from the player, and it may arrive after the popup has
        // opened. That is why it is set here and not among the fields.
        fr->duration = duration;
        after(openMs);
        // Nothing is reported while the popup is open. The single call comes from hide().
        QVERIFY(stats().isEmpty());
        p->hide();
        QCOMPARE(stats(), QList<QVariantList>{{seconds}});
        QCOMPARE(fr->releases, 1);
        QVERIFY(events.isEmpty());
    }

    // The item's length caps the VK count before the video even started; each stay counts apart.
    void videoFileCapsAndCountsEachStay()
    {
        ZTUser* author = PoolUsers::getUserById(DisplayFixture::uid(2));
        ReplayPopup* p = open("PopUpVKPlayer", {{"user", QVariant::fromValue<QObject*>(author)},
                                                {"type", "vk"},
                                                {"streamName", "https://vk.example/video.mp4"},
                                                {"duration", 30},
                                                {"creationTime", QDateTime::fromMSecsSinceEpoch(5000)}});
        QVERIFY(p);
        auto* vk = qobject_cast<PopUpVKPlayer*>(p);
        QCOMPARE(vk->broadcast()->streamName(), QString("https://vk.example/video.mp4"));
        QCOMPARE(vk->broadcast()->user(), author);
        // The creation time of 5000 ms must not turn into a start time of the broadcast.
        QCOMPARE(vk->broadcast()->startTS(), 0.0);
        QCOMPARE(p->user(), author);
        QCOMPARE(p->playerView()->property("isPlayerPopUp").toBool(), true);
        // The view gets the popup's own broadcast object, not a second one with equal fields.
        QCOMPARE(p->playerView()->property("broadcast").value<QObject*>(), vk->broadcast());
        after(45000);
        ZTPopup* card = other();
        // The player's length is still 0, so the 30 comes from the item: 45 s are cut to it. Being
        // covered is enough to send the call, although the popup has not closed.
        QCOMPARE(stats(), QList<QVariantList>{{30}});
        // These 20 s pass under the card and must not count. The second stay is 10 s, and would
        // read 30 if they did.
        after(20000);
        card->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), p);
        after(10000);
        p->hide();
        QCOMPARE(stats(), (QList<QVariantList>{{30}, {10}}));

        // The link opens the file being played, a web address only.
        ReplayPopup* again = open("PopUpVKPlayer", {{"duration", 30}});
        face(again)->videoURL = "https://vk.example/video.mp4";
        qobject_cast<PopUpVKPlayer*>(again)->linkClick();
        face(again)->videoURL = "file:///etc/passwd";
        qobject_cast<PopUpVKPlayer*>(again)->linkClick();
        QCOMPARE(g_opened, QList<QUrl>{QUrl("https://vk.example/video.mp4")});
    }

    void playButtonAndPlayLine()
    {
        ReplayPopup* p = open("PopUpVideoPlayer", {{"broadcastId", "b_live_1"}});
        QVERIFY(p);
        QCOMPARE(p->playerView()->property("broadcastId").toString(), QString("b_live_1"));
        FakeReplay* fr = face(p);
        fr->duration = 200;
        fr->time = 100;
        // One frame lets the popup take in the state set above: 100 s of 200 s is a play line at
        // 0.5.
        after(33);
        QCOMPARE(p->playGlyph(), QString("\ue83d"));
        QCOMPARE(p->percent(), 0.5);
        p->playClick();
        QVERIFY(fr->paused);
        // No frame runs between the click and this check, so the glyph has to follow the click at
        // once.
        QCOMPARE(p->playGlyph(), QString("\ue83c"));
        p->playClick();
        QVERIFY(!fr->paused);

        // Completed: the replay glyph, and a click plays from the start.
        fr->complete = true;
        after(33);
        QCOMPARE(p->playGlyph(), QString("\ue840"));
        p->playClick();
        // The list holds this one seek only, so the two earlier clicks paused and resumed without
        // moving the position.
        QCOMPARE(fr->seeks, QList<double>{0});

        // A drag pauses and holds the button; the release at a quarter plays from 50 s.
        p->startChangePlayhead();
        QVERIFY(fr->paused);
        // The end is reached in the middle of the drag. Outside a drag this would bring the replay
        // glyph, as above, but the button has to keep the playing one.
        fr->complete = true;
        after(33);
        QCOMPARE(p->playGlyph(), QString("\ue83d"));
        p->preChangePlayhead(0.25);
        QCOMPARE(p->prePercent(), 0.25);
        // A quarter of 200 s is 50 s, and the full length reads 3:20. The text follows the dragged
        // position, not the player's.
        QCOMPARE(p->timeText(), QString("0:50 / 3:20"));
        p->changePlayhead(0.25);
        QVERIFY(!fr->paused);
        QCOMPARE(fr->seeks.last(), 50.0);
        // NaN stands for "no drag going on". It never equals itself, so it needs isnan() and not
        // QCOMPARE.
        QVERIFY(std::isnan(p->prePercent()));

        // A recorded broadcast's seconds are a statistics event, no remote call.
        after(12000);
        p->hide();
        QVERIFY(stats().isEmpty());
        QCOMPARE(events.size(), 1);
        // The stay is 12000 ms plus three frames of 33 ms, 12.099 s in all. That is well below the
        // length of 200 s and is reported as 12.0.
        QVERIFY(events.first() == std::make_tuple(QString("user_actions"), QString("replay_seconds"), QString(), 12.0));
        QCOMPARE(fr->releases, 1);
    }

    void sizeToggle()
    {
        const QList<std::tuple<QString, int>> kinds = {{"PopUpYouTubePlayer", 400},
                                                       {"PopUpVKPlayer", 414},
                                                       {"PopUpVideoPlayer", 414}};
        for (const auto& [cls, height] : kinds) {
            ReplayPopup* p = open(cls, {});
            QVERIFY2(p, qPrintable(cls));
            QCOMPARE(p->fixedWidth(), 440);
            QCOMPARE(p->fixedHeight(), height);
            QVERIFY(!p->fullSize());
            p->toggleSize();
            QVERIFY(p->fullSize());
            p->toggleSize();
            QVERIFY(!p->fullSize());
            QCOMPARE(p->fixedWidth(), 440);
            // Coming back from full size gives a height of 400 for each kind, also for the two
            // that opened at 414.
            QCOMPARE(p->fixedHeight(), 400);
            // Leaves the popup in full size, so that closing from that state is covered too.
            p->toggleSize();
            QVERIFY(p->fullSize());
            p->hide();
        }
    }

    // A kind whose player is not built in says so and still closes and reports cleanly.
    void kindWithoutPlayer()
    {
        // init() registered an empty address for this kind, and that has to read as "no player".
        QVERIFY(ReplayPlayers::find("youtube").isEmpty());
        ReplayPopup* p = open("PopUpYouTubePlayer", {{"videoID", "x"}});
        QVERIFY(p);
        QVERIFY(p->playerMissing());
        QVERIFY(!p->playerView());
        // The button and the play line still get input with no player behind them, and both have
        // to do nothing.
        p->playClick();
        p->changePlayhead(0.5);
        after(5000);
        p->hide();
        // Without a player no length is known, so the 5 s are capped to 0, as in the row for an
        // unknown length.
        QCOMPARE(stats(), QList<QVariantList>{{0}});
    }

    void ownerPlaysDownloadsAndDeletes()
    {
        // The main news page holds the replay's item.
        f.zt->ztlayout->setCurrentState(ZTLayout::NEWS);
        PageUserNews* page = f.zt->ztlayout->pageUserNews();
        QVERIFY(page);
        // Showing the page is what makes it ask for its news, so this comes before the answer.
        page->showed();
        QVERIFY(nam->answer("get_news", "[{\"type\":\"broadcast\",\"from\":\"" + DisplayFixture::uid(1).toUtf8()
                                            + "\",\"time\":7,\"data\":{\"type\":\"live\",\"broadcast_id\":\"b_live_1\"}}]"));
        QCOMPARE(page->newsCollection()->count(), 1);

        // This is static and outlives the test, so it is cleared again at the end.
        PreloaderConfig::VIDEO_HOST = "video.example.org";
        // Opened before the edit popup so that it lies parked beneath it. The deletion has to
        // reach it there.
        ZTPopup* under = other();
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(7000);
        auto* edit = qobject_cast<PopUpReplayEdit*>(
            PopUpNavigator::open("PopUpReplayEdit", {{"broadcastId", "b_live_1"}, {"replayDate", when}}));
        QVERIFY(edit);
        // The file name is the instance id "s2" followed directly by the broadcast id "b_live_1",
        // with nothing between them. The download address is built the same way.
        QCOMPARE(edit->previewUrl(), QString("https://video.example.org/previews/s2b_live_1.jpg"));
        edit->downloadClick();
        QCOMPARE(g_opened, QList<QUrl>{QUrl("https://video.example.org/video/s2b_live_1.f4v")});
        QCOMPARE(f.zt->popuper->currentPopup(), edit);

        edit->playClick();
        auto* player = qobject_cast<PopUpVideoPlayer*>(f.zt->popuper->currentPopup());
        QVERIFY(player);
        QCOMPARE(player->broadcastId(), QString("b_live_1"));
        QCOMPARE(player->creationTime(), when);
        player->hide();
        // The player was laid over the edit popup and did not replace it, so closing the player
        // brings the edit popup back.
        QCOMPARE(f.zt->popuper->currentPopup(), edit);

        // Delete: both requests, every popup closes (the parked one too), the page loses the item.
        f.zt->vconnector->connect("127.0.0.1", "/live/_definst_");
        f.video->succeed();
        // Closing may delete the popup, so it is watched through a QPointer. The check below
        // accepts both a deleted and a cleaned-up popup.
        QPointer<ZTPopup> parked(under);
        edit->deleteClick();
        const auto get = nam->pending("delete_news_item_broadcast");
        QCOMPARE(get.var("inst"), QString("s2"));
        QCOMPARE(get.var("broadcast_id"), QString("b_live_1"));
        QVERIFY(!get.url.query().contains("sess-1"));
        QCOMPARE(f.video->callCount("deleteReplay"), 1);
        QCOMPARE(f.video->calls.last().args, (QVariantList{"b_live_1", "s2"}));
        QVERIFY(!f.zt->popuper->currentPopup());
        QCOMPARE(f.zt->popuper->queueLength(), 0);
        QVERIFY(parked.isNull() || parked->isCleanedUp());
        // The item leaves the page although the test has answered neither of the two requests.
        QCOMPARE(page->newsCollection()->count(), 0);
        PreloaderConfig::VIDEO_HOST.clear();
    }

    // A card click opens the popup of the card's kind with the item's fields.
    void cardsOpenTheirPopups()
    {
        f.zt->ztlayout->setCurrentState(ZTLayout::NEWS);
        PageUserNews* page = f.zt->ztlayout->pageUserNews();
        page->showed();
        const QByteArray other = DisplayFixture::uid(2).toUtf8();
        ZTUser* author = PoolUsers::getUserById(DisplayFixture::uid(2));
        author->setNick("Ann");
        // Marked as loaded, so the cards have nothing left to fetch about their author.
        author->setIsFullInfo(true);
        QVERIFY(nam->answer("get_news", "[{\"type\":\"broadcast\",\"from\":\"" + other
                                            + "\",\"time\":7,\"data\":{\"type\":\"live\",\"broadcast_id\":\"b_live_2\"}},"
                                              "{\"type\":\"broadcast\",\"from\":\""
                                            + other
                                            + "\",\"time\":8,\"data\":{\"type\":\"vk\",\"stream_name\":\"https://vk.example/"
                                              "v.mp4\",\"duration\":90,\"broadcast_id\":\"b_vk_1\"}}]"));
        QCOMPARE(page->newsCollection()->count(), 2);
        // The later item comes first: time 8 is the "vk" one and gets index 0, although the answer
        // lists it second. Index 1 is then the "live" one of time 7.
        page->cardClick(0);
        auto* vk = qobject_cast<PopUpVKPlayer*>(f.zt->popuper->currentPopup());
        QVERIFY(vk);
        // The length is the item's "duration" of 90, known before any player is attached.
        QCOMPARE(vk->replayLength(), 90.0);
        QCOMPARE(vk->user()->id(), DisplayFixture::uid(2));
        vk->hide();
        page->cardClick(1);
        auto* vod = qobject_cast<PopUpVideoPlayer*>(f.zt->popuper->currentPopup());
        QVERIFY(vod);
        QCOMPARE(vod->broadcastId(), QString("b_live_2"));
    }
};

// QTEST_MAIN creates a GUI application, which the Quick items need. The include after it is
// required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestReplayPopups)
#include "test_replaypopups.moc"
