// The broadcast grid: when it rebuilds, which broadcasts it shows, where starting and ending
// broadcasts go, the tile size, the tiles' captions and badges and the rank badge.

#include "core/moder.h"
#include "core/serverstate.h"
#include "layout/display/ztcamera.h"
#include "layout/display/ztdisplayselectcam.h"
#include "unit/display/displayfixture.h"
#include "utils/smallutils.h"
#include "utils/timeutils.h"

#include <QtTest>

class TestDisplayGrid : public QObject
{
    Q_OBJECT
    DisplayFixture f;

    static QString id(int n) { return DisplayFixture::uid(n); }
    ZTDisplaySelectCam* grid() const { return f.zt->ztlayout->general; }
    ZTUser* user(int n) const { return PoolUsers::getUserById(id(n)); }
    // A registered broadcast of a user in his room, rated by his round number.
    Broadcast* cam(int owner, int roundNum = 1, const QString& type = Broadcast::LIVE, double start = 1700000000000.0)
    {
        user(owner)->setRoundNum(roundNum);
        return DisplayFixture::cam(owner, {}, start, type);
    }
    QStringList owners() const
    {
        QStringList out;
        for (Broadcast* b : grid()->items())
            out << (b ? b->user()->id().right(1) : "_");
        return out;
    }

private slots:
    void init()
    {
        f.setUpDisplay();
        f.logInAs(id(9));
    }
    void cleanup() { f.tearDownDisplay(); }

    // The first reload rebuilds; another within 20 s does not, but restarts the period and
    // shows "normal"; after 20 s, forced, or with an empty list it rebuilds.
    void reloadRule()
    {
        QCOMPARE(grid()->currentState(), QString("loading"));
        cam(1);
        QVERIFY(grid()->items().isEmpty()); // "loading": the rebuild takes it
        grid()->reload();
        QCOMPARE(grid()->rebuilds(), 1);
        QCOMPARE(grid()->currentState(), QString("normal"));
        QCOMPARE(owners(), QStringList{"1"});
        Timers::advance(10000);
        grid()->reload();
        QCOMPARE(grid()->rebuilds(), 1);
        Timers::advance(15000); // 25 s after the first, 15 s after the second
        grid()->reload();
        QCOMPARE(grid()->rebuilds(), 1);
        Timers::advance(20001);
        grid()->reload();
        QCOMPARE(grid()->rebuilds(), 2);
        grid()->reload(true);
        QCOMPARE(grid()->rebuilds(), 3);
        ZTDisplaySelectCam::lastRealodTime = 0;
        grid()->reload();
        QCOMPARE(grid()->rebuilds(), 4);

        // Hidden 15 s and shown again: the old tiles with their gaps; hidden 25 s: rebuilt.
        Broadcast* two = cam(2, 5);
        QCOMPARE(owners(), (QStringList{"1", "2"}));
        Broadcasts::endBroadcast(id(1) + "_live_1700000000000");
        QCOMPARE(owners(), (QStringList{"_", "2"})); // only empty places left is not empty
        grid()->removedFromStage();
        Timers::advance(15000);
        grid()->addedToStage();
        QCOMPARE(owners(), (QStringList{"_", "2"}));
        grid()->removedFromStage();
        Timers::advance(25000);
        grid()->addedToStage();
        QCOMPARE(owners(), QStringList{"2"});
        Broadcasts::endBroadcast(two->id());
        grid()->reload(true);
        QVERIFY(grid()->items().isEmpty());
        grid()->clear();
        QCOMPARE(grid()->currentState(), QString("normal"));
    }

    // Ending leaves a blank at its place; the next start fills the first blank; a listed
    // broadcast handed over again adds no second tile; a rebuild sorts by rating as numbers.
    void placesAndOrder()
    {
        cam(1, 12); // 13
        cam(2, 9); // 10
        user(3)->setRoundNum(100);
        grid()->reload();
        QCOMPARE(owners(), (QStringList{"1", "2"}));
        Broadcast* three = cam(3, 100);
        QCOMPARE(owners(), (QStringList{"1", "2", "3"})); // appended, not sorted
        Broadcasts::endBroadcast(id(1) + "_live_1700000000000");
        QCOMPARE(owners(), (QStringList{"_", "2", "3"}));
        cam(4, 1);
        QCOMPARE(owners(), (QStringList{"4", "2", "3"}));
        Broadcasts::startPublish(three->user(), Broadcast::LIVE, "s", three->startTS(), "ru", 0, "again", {}, id(3));
        QCOMPARE(owners(), (QStringList{"4", "2", "3"}));
        grid()->reload(true);
        QCOMPARE(owners(), (QStringList{"3", "2", "4"})); // 101, 10, 2
        QVERIFY(three->rating() > 100);
        // Loading: a start goes by, the coming rebuild takes it.
        grid()->setCurrentState("loading");
        cam(5, 3);
        QCOMPARE(owners(), (QStringList{"3", "2", "4"}));
    }

    // Who sees which broadcast of a locked room or of an owner complained about.
    void visibility_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("friendOf");
        QTest::addColumn<bool>("invited");
        QTest::addColumn<bool>("complained");
        QTest::addColumn<QString>("viewer"); // "user", "moderator", "admin", "owner"
        QTest::addColumn<bool>("shown");
        QTest::newRow("public") << 0 << false << false << false << "user" << true;
        QTest::newRow("complained") << 0 << false << false << true << "user" << false;
        QTest::newRow("invites, not invited") << 1 << true << false << false << "user" << false;
        QTest::newRow("invites, invited") << 1 << false << true << false << "user" << true;
        QTest::newRow("friends, a friend") << 2 << true << false << false << "user" << true;
        QTest::newRow("friends, invited") << 2 << false << true << false << "user" << true;
        QTest::newRow("friends, neither") << 2 << false << false << false << "user" << false;
        QTest::newRow("moderator sees locked") << 2 << false << false << false << "moderator" << true;
        QTest::newRow("moderator sees complained") << 0 << false << false << true << "moderator" << true;
        QTest::newRow("administrator") << 1 << false << false << true << "admin" << true;
        QTest::newRow("the owner, locked") << 1 << false << false << false << "owner" << true;
    }
    void visibility()
    {
        QFETCH(int, lock);
        QFETCH(bool, friendOf);
        QFETCH(bool, invited);
        QFETCH(bool, complained);
        QFETCH(QString, viewer);
        QFETCH(bool, shown);
        if (viewer == "moderator")
            ServerState::instance()->setRoles({}, {}, {{id(9), Moder::PERM}});
        if (viewer == "admin")
            f.zt->config->setInstId(id(9)); // the user whose id is the instance id
        const int owner = viewer == "owner" ? 9 : 1;
        Broadcast* b = cam(owner);
        b->user()->setLock(lock);
        f.zt->me->setFriends_uids(friendOf ? QVariantMap{{id(owner), true}} : QVariantMap{});
        f.zt->me->setInvites(invited ? QVariantMap{{id(owner), true}} : QVariantMap{});
        if (complained)
            Broadcasts::complainedUsers().insert(id(owner), true);
        QCOMPARE(!ZTDisplaySelectCam::hidePrivateAndComplainedCam(b), shown);
        grid()->reload(true);
        QCOMPARE(grid()->items().contains(b), shown);
    }

    // Columns of about 200, at least one, gaps between them, 4:3 tiles.
    void tileSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("rowHeight");
        QTest::newRow("800") << 800.0 << 4 << 193 << 145;
        QTest::newRow("700") << 700.0 << 4 << 168 << 126; // 3.5 rounds up
        QTest::newRow("650") << 650.0 << 3 << 210 << 158;
        QTest::newRow("90") << 90.0 << 1 << 81 << 61; // at least one column
    }
    void tileSize()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        QFETCH(int, rowHeight);
        grid()->setActualSize(width, 500);
        QCOMPARE(grid()->columns(), columns);
        QCOMPARE(grid()->columnWidth(), columnWidth);
        QCOMPARE(grid()->rowHeight(), rowHeight);
        QCOMPARE(grid()->horizontalGap(), 6);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("duration");
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("youtube 25 min into 10") << "youtube" << 600 << qint64(25 * 60000) << "5/10" << 0xCC0000u;
        QTest::newRow("vk at its start") << "vk" << 125 << qint64(0) << "0/2" << 0x587B9Fu;
        QTest::newRow("no length") << "youtube" << 0 << qint64(90000) << "0/0" << 0xCC0000u;
        QTest::newRow("studio") << "gdeck" << 0 << qint64(0) << "HD" << 0x0075F5u;
        QTest::newRow("slides") << "slideshow" << 0 << qint64(0) << "IMG" << 0x8E54AFu;
        QTest::newRow("camera") << "live" << 0 << qint64(0) << "" << 0u;
    }
    void badges()
    {
        QFETCH(QString, type);
        QFETCH(int, duration);
        QFETCH(qint64, agoMs);
        QFETCH(QString, text);
        QFETCH(quint32, colour);
        const qint64 now = TimeUtils::serverTime();
        Broadcast* b = Broadcasts::startPublish(user(1), type, "s", double(now - agoMs), "ru", duration, "t", {}, id(1));
        ZTCamera tile;
        tile.setBroadcast(b);
        QCOMPARE(tile.badgeText(), text);
        QCOMPARE(tile.hasBadge(), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(tile.badgeColor(), QColor::fromRgb(colour));
    }

    // The caption; the shadow only with a preview and a caption, decided when the tile gets
    // its broadcast; a tile without a room does nothing when clicked.
    void titlesShadowAndClick()
    {
        ZTUser* owner = user(1);
        owner->setNick("Vasya\u2588");
        owner->setDescr({});
        Broadcast* tv = Broadcasts::startPublish(owner, Broadcast::TV, "5", 1.0, "ru", 0, "News", {}, id(1));
        QCOMPARE(ZTCamera::getTitle(tv), owner->nick());
        Broadcast* live = Broadcasts::startPublish(owner, Broadcast::LIVE, "s", 2.0, "ru", 0, {}, {}, id(1));
        QCOMPARE(ZTCamera::getTitle(live), TextFilter::restrict(owner->nick()));
        owner->setDescr("About me");
        QCOMPARE(ZTCamera::getTitle(live), QString("About me"));
        live->setTitle("Title");
        QCOMPARE(ZTCamera::getTitle(live), QString("Title"));

        ZTCamera tile;
        tile.setBroadcast(live);
        QVERIFY(!tile.shadowVisible()); // no preview yet
        QImage p(24, 18, QImage::Format_RGB32);
        p.fill(Qt::gray);
        live->setPreview(p);
        QVERIFY(tile.hasPreview());
        QVERIFY(!tile.shadowVisible()); // not refreshed while the tile keeps it
        tile.setBroadcast(tv);
        tile.setBroadcast(live);
        QVERIFY(tile.shadowVisible());

        tile.click();
        QCOMPARE(RoomNavigator::currentRoomId(), id(1));
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), live);
        RoomNavigator::setCurrentRoomId({});
        auto* roomless = new Broadcast(user(2), Broadcast::LIVE, 3.0, this);
        tile.setBroadcast(roomless);
        tile.click();
        QVERIFY(RoomNavigator::currentRoomId().isEmpty());
        QVERIFY(ZTDisplayStream::currentBroadcast.data() != roomless);
    }

    // Crowns for the king and the queen whatever the value, stars by thresholds.
    void indicator_data()
    {
        QTest::addColumn<QString>("role"); // "king", "queen", ""
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("state");
        QTest::newRow("16") << "" << 16.0 << "star5";
        QTest::newRow("15") << "" << 15.0 << "star4";
        QTest::newRow("11.5") << "" << 11.5 << "star4";
        QTest::newRow("11") << "" << 11.0 << "star3";
        QTest::newRow("7") << "" << 7.0 << "star2";
        QTest::newRow("4") << "" << 4.0 << "star1";
        QTest::newRow("2.1") << "" << 2.1 << "star1";
        QTest::newRow("2") << "" << 2.0 << "none";
        QTest::newRow("king") << "king" << 0.0 << "king";
        QTest::newRow("queen") << "queen" << 30.0 << "queen";
    }
    void indicator()
    {
        QFETCH(QString, role);
        QFETCH(double, value);
        QFETCH(QString, state);
        ServerState::instance()->setRoles(role == "queen" ? id(1) : QString(), role == "king" ? id(1) : QString(), {});
        Broadcast* b = cam(1);
        QCOMPARE(ZTPlusIndicator::getCurrentState(b, value), state);
        ZTPlusIndicator badge;
        badge.setBroadcast(b);
        badge.setValue(value);
        QCOMPARE(badge.starsWidth(), state.startsWith("star") ? 20 * state.right(1).toInt() : 0);
        QCOMPARE(badge.plate(), state != "none");
        // Nobody crowned: no crown for anybody.
        ServerState::instance()->setRoles({}, {}, {});
        QVERIFY(!ZTPlusIndicator::getCurrentState(b, value).contains("king"));
        QCOMPARE(ZTPlusIndicator::getCurrentState(nullptr, 0), QString("none"));
    }
};

QTEST_MAIN(TestDisplayGrid)
#include "test_display_grid.moc"
