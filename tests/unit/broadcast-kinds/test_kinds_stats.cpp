// The end of an own broadcast: when the statistics open, the counters the chat server's
// calls feed (and only while the broadcast runs), the clamping, the fans' text, the share
// text and the preview sent; the watch card's tile and its timer text.

#include "broadcast-kinds/broadcaststats.h"
#include "broadcast-kinds/watchcard.h"
#include "app/appstatesettings.h"
#include "game/roundinfo.h"
#include "kindsfixture.h"
#include "platform/clock/clock.h"

#include <QtTest>

class TestKindsStats : public QObject
{
    Q_OBJECT
    KindsFixture f;

    static QString id(int n) { return KindsFixture::uid(n); }

    // The chat server announces the own broadcast of a kind started at `start`.
    void announceOwn(const QString& type, double start)
    {
        const QString bid = id(1) + "_" + type + "_" + Broadcast::numberText(start);
        f.serverCall("onPublishBroadcast", {bid, type, id(1), start, "ru", 0, "mine", id(1), id(1), 0, QVariant()});
    }

private slots:
    void init() { f.setUpKinds(); }
    void cleanup() { f.tearDownKinds(); }

    // More than 120000 ms of server time, and a live broadcast only with recording allowed.
    void openingRule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("lasted");
        QTest::addColumn<bool>("recordAllow");
        QTest::addColumn<bool>("opens");
        QTest::newRow("live, exactly two minutes") << "live" << qint64(120000) << true << false;
        QTest::newRow("live, a millisecond more") << "live" << qint64(120001) << true << true;
        QTest::newRow("live without recording") << "live" << qint64(3600000) << false << false;
        QTest::newRow("radio, five minutes") << "radio" << qint64(300000) << false << true;
        QTest::newRow("slide show, three minutes") << "slideshow" << qint64(180000) << true << true;
    }
    void openingRule()
    {
        QFETCH(QString, type);
        QFETCH(qint64, lasted);
        QFETCH(bool, recordAllow);
        QFETCH(bool, opens);
        AppStateSettings::setIsRecordAllow(recordAllow);
        const double start = 1700000000000.0;
        Clock::setServerTime(qint64(start));
        announceOwn(type, start);
        Clock::setServerTime(qint64(start) + lasted);
        f.serverCall("onUnpublishBroadcast", {id(1)});
        auto* stats = f.shownAs<PopUpBroadcatStats>();
        QCOMPARE(stats != nullptr, opens);
        if (stats) {
            QCOMPARE(stats->broadcast->type(), type);
            QVERIFY(!stats->sendsPreview() || type == "live");
        }
    }

    // Coins and fame count the changes, likes the votes in the own room's round, fans who
    // came and stayed; all from the own start until the broadcast ends. The popup clamps.
    void counters()
    {
        f.video->succeed();
        const double start = 1700000000000.0;
        Clock::setServerTime(qint64(start));
        PopUpBroadcatStats::newMoney = 99;
        announceOwn("live", start);
        QCOMPARE(PopUpBroadcatStats::newMoney, 0);
        QVERIFY(PopUpBroadcatStats::isCounting());

        const int money = f.zt->me->money();
        const int fame = f.zt->me->fame();
        f.serverCall("updateMoneyAndFame", {money + 7, fame + 3});
        f.serverCall("updateMoneyAndFame", {money - 20, fame + 4});
        QCOMPARE(PopUpBroadcatStats::newMoney, -20);
        QCOMPARE(PopUpBroadcatStats::newFame, 4);

        f.enterRoom(1);
        delete f.zt->currentRound;
        f.zt->currentRound = nullptr;
        f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", id(1)}}}); // no round yet
        f.zt->currentRound = new RoundInfo({{"RoundNum", 1}}, f.zt.get());
        f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", id(1)}}});
        f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", id(1)}}});
        f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", id(2)}}});
        QCOMPARE(PopUpBroadcatStats::newLikes, 2);

        f.serverCall("onAddFan", {id(5)});
        f.serverCall("onAddFan", {id(6)});
        f.serverCall("onAddFan", {id(7)});
        Timers::advance(500);
        f.answerDirectory({{id(5), {{"nick", "Ann"}}}, {id(6), {{"nick", "Bob"}}}, {id(7), {{"nick", "Cid"}}}});
        f.serverCall("onRemoveFan", {id(6)});
        QCOMPARE(PopUpBroadcatStats::newFans.keys(), QStringList({id(5), id(7)}));

        Clock::setServerTime(qint64(start) + 180000);
        f.serverCall("onUnpublishBroadcast", {id(1)});
        QVERIFY(!PopUpBroadcatStats::isCounting());
        f.serverCall("updateMoneyAndFame", {money + 100, fame + 100});
        f.serverCall("onAddFan", {id(8)});
        auto* stats = f.shownAs<PopUpBroadcatStats>();
        QVERIFY(stats);
        QCOMPARE(stats->money(), 0);
        QCOMPARE(stats->fame(), 4);
        QCOMPARE(stats->fansCount(), 2);
        QCOMPARE(stats->fansText(), QString("new_fans"));
        QCOMPARE(stats->elapsedSeconds(), 180);
        // A live broadcast with recording allowed leaves its last preview under its id.
        QVERIFY(stats->previewSent());
        QCOMPARE(f.video->callCount("saveBroadcastPreview"), 1);
        const QVariantList args = f.video->calls.last().args;
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0).toString(), f.zt->config->instId());
        QCOMPARE(args.at(1).toString(), stats->broadcast->id());
        QVERIFY(args.at(2).toByteArray().startsWith("\xff\xd8"));
    }

    void shareText_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << "{0}: {duration} min {fans} {money} {fame} {likes}" << qint64(61) << "Ann: 2 min 3 4 5 6";
        QTest::newRow("a whole minute") << "{duration}" << qint64(60) << "1";
        QTest::newRow("first place only") << "{0} and {0}, {likes}{likes}" << qint64(0) << "Ann and {0}, 6{likes}";
        QTest::newRow("no placeholders") << "plain" << qint64(5) << "plain";
    }
    void shareText()
    {
        QFETCH(QString, pattern);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(PopUpBroadcatStats::shareText(pattern, "Ann", 3, 4, 5, 6, seconds), text);
    }

    // Two fans "new_fans", one "new_fan", none hides the link; the share and replay buttons
    // show only where the client has those popups.
    void fansTextAndButtons()
    {
        Broadcast* b = KindsFixture::cam(1, {}, 1700000000000.0, Broadcast::RADIO);
        PopUpBroadcatStats none(b);
        QCOMPARE(none.fansCount(), 0);
        QVERIFY(none.fansText().isEmpty());
        QVERIFY(!none.previewSent());
        PopUpBroadcatStats::newFans.insert(id(5), PoolUsers::getUserById(id(5)));
        PopUpBroadcatStats one(b);
        QCOMPARE(one.fansText(), QString("new_fan"));
        KindHooks::get().hasPopup = [](const QString& c) { return c == "PopUpSharing"; };
        QVERIFY(one.canShare());
        QVERIFY(!one.canReplay());

        // The replay only for a kind that is recorded: the camera, while recording is allowed.
        KindHooks::get().hasPopup = [](const QString&) { return true; };
        QVERIFY(!one.canReplay()); // a radio
        PopUpBroadcatStats camera(KindsFixture::cam(2, {}, 1700000000000.0, Broadcast::LIVE));
        QVERIFY(camera.canReplay());
        KindHooks::get().isRecordAllow = [] { return false; };
        QVERIFY(!camera.canReplay());
    }

    void youTubeTimer_data()
    {
        QTest::addColumn<double>("agoSeconds");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("minute 4 of 10") << 850.0 << 600.0 << "4/10";
        QTest::newRow("no duration") << 850.0 << 0.0 << "0/0";
        QTest::newRow("a half minute rounds up") << 30.0 << 90.0 << "0/2";
        QTest::newRow("the second pass") << 725.9 << 300.0 << "2/5";
    }
    void youTubeTimer()
    {
        QFETCH(double, agoSeconds);
        QFETCH(double, duration);
        QFETCH(QString, text);
        const double now = 1700000000000.0;
        QCOMPARE(TVChannelPreview::getYouTubeTimer(now, now - agoSeconds * 1000, duration), text);
    }

    // The tile's state and badge by kind; a user without a broadcast gets the small avatar tile.
    void tile_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("badge");
        QTest::newRow("game: like live, no badge") << "nesgame"
                                                   << "youtube"
                                                   << "";
        QTest::newRow("studio") << "gdeck"
                                << "youtube"
                                << "HD";
        QTest::newRow("slide show") << "slideshow"
                                    << "slideshow"
                                    << "IMG";
        QTest::newRow("html channel") << "tv_html"
                                      << "tv"
                                      << "";
        QTest::newRow("live") << "live"
                              << "live"
                              << "";
        QTest::newRow("none") << ""
                              << "off"
                              << "";
    }
    void tile()
    {
        QFETCH(QString, type);
        QFETCH(QString, state);
        QFETCH(QString, badge);
        if (!type.isEmpty())
            KindsFixture::cam(3, {}, 1700000000000.0, type);
        TVChannelPreview t;
        t.setUserId(id(3));
        t.build();
        QCOMPARE(t.state(), state);
        QCOMPARE(t.badgeText(), badge);
        QCOMPARE(t.tileWidth(), type.isEmpty() ? 110 : 200);
        QCOMPARE(t.tileHeight(), type.isEmpty() ? 110 : 150);
    }

    // The card shows the broadcast's tile and its owner; its button leaves for the room.
    void watchCard()
    {
        Broadcast* b = KindsFixture::cam(2, {}, 1700000000000.0, Broadcast::SLIDESHOW);
        auto* card = new PopUpWatchAccept(f.zt->popuper);
        card->setBroadcast(b);
        QCOMPARE(card->tile()->state(), QString("slideshow"));
        QCOMPARE(card->owner(), b->user());
        f.zt->popuper->show(card);
        card->goClick();
        QCOMPARE(RoomNavigator::currentRoomId(), id(2));
    }
};

QTEST_MAIN(TestKindsStats)
#include "test_kinds_stats.moc"
