/*
 * Checks how a user record is filled and read: guest status, nick cleaning, the two imports, ban
 * countdowns and values worked out from other fields. Most records come from PoolUsers by id, and
 * an import updates the object while its id stays. importFromFMS resets some absent fields and
 * accepts a ban time, whereas importFromGAE translates other key names and ignores the ban time.
 * Translated words come from the small English bundle loaded before each test.
 */
#include "sessionfixture.h"

#include "user/ztfametable.h"

class TestUserRecord : public QObject
{
    Q_OBJECT
    SessionFixture f;

private slots:
    void init()
    {
        f.setUp();
        Str::setBundle("en",
                       {{"guest", "Guest"}, {"legend", "Legend"}, {"Man", "Man"}, {"Woman", "Woman"}, {"years", "years"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup() { f.tearDown(); }

    void guestRule_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("guest");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("g57") << "g57" << true;
        QTest::newRow("31 chars") << QString(31, 'a') << true;
        QTest::newRow("32 starting g") << "g" + QString(31, 'a') << true;
        // The one registered form among the rows: exactly 32 characters and no leading g. A
        // character more or less, or a g in front, makes a guest.
        QTest::newRow("32 registered") << QString(32, 'a') << false;
        QTest::newRow("33 chars") << QString(33, 'a') << true;
    }
    void guestRule()
    {
        QFETCH(QString, id);
        QFETCH(bool, guest);
        QCOMPARE(ZTUser::isGuestUser(id), guest);
    }

    void guestNickIsMadeFromId()
    {
        ZTUser* g = PoolUsers::getUserById("g57");
        QCOMPARE(g->nick(), QString("Guest 57"));
        // A guest ignores setNick; the name stays the translated word plus the digits after the g.
        // An empty id reads as number 0.
        g->setNick("Someone");
        QCOMPARE(g->nick(), QString("Guest 57"));
        QCOMPARE(PoolUsers::getUserById("")->nick(), QString("Guest 0"));
    }

    void nickFilter_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("stored");
        QTest::newRow("underscore dropped") << QString::fromUtf8("Вася_99") << QString::fromUtf8("Вася99");
        // When filtering leaves nothing, a run of zeros is stored, so the nick does not end up
        // empty.
        QTest::newRow("only forbidden") << QString::fromUtf8("___\t\n") << QString("00000000000");
        QTest::newRow("empty") << QString() << QString("00000000000");
        QTest::newRow("punctuation kept") << "a-b/c&d!?.,\";:()[]{}$#%=+<>*| @e"
                                          << "a-b/c&d!?.,\";:()[]{}$#%=+<>*| @e";
        QTest::newRow("hangul and cjk") << QString::fromUtf8("한국中文ё") << QString::fromUtf8("한국中文ё");
        QTest::newRow("emoji and arabic dropped") << QString::fromUtf8("x😀مy") << "xy";
    }
    void nickFilter()
    {
        QFETCH(QString, in);
        QFETCH(QString, stored);
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(1));
        u->setNick(in);
        QCOMPARE(u->nick(), stored);
    }

    void createFromFMSIdentity()
    {
        // A numeric id is not taken as text: 123 gives g0, not g123. A map with no id gives a
        // guest too.
        QCOMPARE(ZTUser::createFromFMS(QVariantMap{{"id", 123}})->id(), QString("g0"));
        QVERIFY(ZTUser::createFromFMS(QVariantMap{{"money", 5}})->isGuest());
        ZTUserMe* me = f.logInAs(SessionFixture::uid(9), 77);
        // The user's own id gives back the logged-in object, and its money stays 77 despite the 1
        // in the map. The cast is there because QCOMPARE wants both sides of one type.
        ZTUser* same = ZTUser::createFromFMS(QVariantMap{{"id", me->id()}, {"money", 1}});
        QCOMPARE(same, static_cast<ZTUser*>(me));
        QCOMPARE(me->money(), 77);
        QCOMPARE(ZTUser::createFromFMS(QString(SessionFixture::uid(3))), PoolUsers::getUserById(SessionFixture::uid(3)));
    }

    // "always" keys take the empty value when absent; "when present" keys stay.
    void fmsImportRules()
    {
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(2));
        u->importFromFMS({{"id", u->id()}, {"money", 40}, {"myrecs", 7}, {"stars", 3}, {"banTime", 60.0}, {"online", true}});
        QCOMPARE(u->money(), 40);
        QVERIFY(u->online());
        // With just the id sent, money, stars and online fall to their empty values, while myrecs
        // keeps 7.
        u->importFromFMS({{"id", u->id()}});
        QCOMPARE(u->money(), 0);
        QCOMPARE(u->stars(), 0);
        QCOMPARE(u->myrecs(), 7);
        QVERIFY(!u->online());
        QCOMPARE(u->banTime(), 60.0); // no "banTime": the countdown runs on
        Timers::advance(2000);
        QCOMPARE(u->banTime(), 58.0);
        // A negative time is stored as 0, and three more seconds do not take it lower.
        u->importFromFMS({{"id", u->id()}, {"banTime", -5}});
        QCOMPARE(u->banTime(), 0.0);
        Timers::advance(3000);
        QCOMPARE(u->banTime(), 0.0);
    }

    void fmsImportDoesNotChangeId()
    {
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(4));
        u->importFromFMS({{"id", SessionFixture::uid(5)}, {"money", 3}});
        QCOMPARE(u->id(), SessionFixture::uid(4));
    }

    void gaeSynonymsAndTable()
    {
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(6));
        // Several keys land in fields of another name: zid in zelvara_id, round in roundNum,
        // reputation in myrecs, studioId in legionId, logInDate in et. The map's false for
        // isFullInfo does not count, as the record is marked full after the import.
        u->importFromGAE({{"uid", SessionFixture::uid(7)},
                          {"zid", "z-6"},
                          {"round", 4},
                          {"reputation", 12},
                          {"studioId", "L1"},
                          {"logInDate", 1700000000000.0},
                          {"nick", "Bob"},
                          {"isFullInfo", false},
                          {"banTime", 500},
                          {"friends_uids", QVariantMap{{"x", true}}},
                          {"nonsense", 1}});
        QCOMPARE(u->id(), SessionFixture::uid(6)); // the pool's id stays
        QCOMPARE(u->zelvara_id(), QString("z-6"));
        QCOMPARE(u->roundNum(), 4);
        QCOMPARE(u->myrecs(), 12);
        QCOMPARE(u->legionId(), QString("L1"));
        QCOMPARE(qint64(u->et()), Q_INT64_C(1700000000000));
        QVERIFY(u->isFullInfo());
        QCOMPARE(u->banTime(), 0.0); // not a directory field
        QVERIFY(u->friends_uids().isEmpty());
        QCOMPARE(u->avatar(), QString("Bob")); // no picture: the nick stands in
    }

    void gaeDefaultAvatarAndPro()
    {
        // Set before the import because the default picture's address begins with this site; that
        // picture counts as none, and the nick stands in.
        AppSettings::get().platformSite = "http://site.test/";
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(8));
        TimeUtils::setServerTime(1000000);
        // Expiry 999999 is one millisecond before the server time of 1000000, so pro is off and
        // the invisibility sent with it is dropped. The second import expires later, and both
        // hold.
        u->importFromGAE({{"nick", "Ann"},
                          {"avatar", "http://site.test/templates/skin/maxone/images/avatar_male_100x100.png"},
                          {"pro_expires", 999999.0},
                          {"pro_invisibility", true}});
        QCOMPARE(u->avatar(), QString("Ann"));
        QVERIFY(!u->isPro());
        QVERIFY(!u->pro_invisibility());
        u->importFromGAE({{"avatar", "http://cdn.test/a.png"}, {"pro_expires", 2000000.0}, {"pro_invisibility", true}});
        QCOMPARE(u->avatar(), QString("http://cdn.test/a.png"));
        QVERIFY(u->isPro());
        QVERIFY(u->pro_invisibility());
        QVERIFY(!u->online());
    }

    void ownBanCountdownHoldsAtTen()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(10));
        me->setBanTime(5);
        // One second turns 5 into 10 and five more leave it there: for the logged-in user the
        // countdown holds at ten instead of reaching zero.
        Timers::advance(1000);
        QCOMPARE(me->banTime(), 10.0);
        Timers::advance(5000);
        QCOMPARE(me->banTime(), 10.0);
    }

    void restartedBanCountsOncePerSecond()
    {
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(11));
        u->setBanTime(60);
        Timers::advance(1000);
        u->setBanTime(0);
        // Were the first countdown still running beside the new one, three seconds would take off
        // 6 and leave 54, not 57.
        u->setBanTime(60);
        Timers::advance(3000);
        QCOMPARE(u->banTime(), 57.0);
    }

    void staticRules()
    {
        QCOMPARE(ZTUser::getUnbanPrice(3), 5);
        QCOMPARE(ZTUser::getStarPrice(4), 480);
        QCOMPARE(ZTUser::getStarTitle(5), QString("Legend"));
        // Two equal ids give the owner title in place of the star title.
        QCOMPARE(ZTUser::getStarTitle(1, "abc", "abc"), QString("owner"));
        const QDateTime old = QDateTime::fromMSecsSinceEpoch(Clock::now(), Qt::UTC).addYears(-120);
        QCOMPARE(ZTUser::getSexAgeStr(true, old), QString("Woman"));
        // Two extra days put the birthday safely in the past, so the age is a full 30. The 120
        // years above are left out of the text, and the sex stands alone.
        const QDateTime thirty = QDateTime::fromMSecsSinceEpoch(Clock::now(), Qt::UTC).addYears(-30).addDays(-2);
        QCOMPARE(ZTUser::getSexAgeStr(false, thirty), QString("Man, 30 years"));
    }

    void reputationBonusOfPlacedPresents()
    {
        ZTUser::presentRepBonus = [](const QVariantMap& p) { return p.value("bonus").toDouble(); };
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(12));
        u->importFromFMS(
            {{"id", u->id()},
             {"appendPresents", QVariantMap{{"p1", QVariantMap{{"bonus", 3}}}, {"p2", QVariantMap{{"bonus", 4}}}}}});
        // The placed presents add up to 3 + 4 = 7. A lower bonus of 5 is raised to that sum, while
        // a higher one of 9 is kept.
        u->setBonus_reputation(5);
        QCOMPARE(u->bonus_reputation(), 7.0);
        u->setBonus_reputation(9);
        QCOMPARE(u->bonus_reputation(), 9.0);
        // The hook is static, so leaving it set would carry it over into later tests.
        ZTUser::presentRepBonus = {};
    }

    void fameSetsIcon()
    {
        // Loaded before fame is set, as the icon is chosen from these thresholds: 150 is past 100
        // but short of 300, which gives fame_1.
        f.zt->fameTable->importFromFMS({100, 300, 600});
        ZTUser* u = PoolUsers::getUserById(SessionFixture::uid(13));
        u->setFame(150);
        QCOMPARE(u->icon(), QString("fame_1"));
    }
};

QTEST_GUILESS_MAIN(TestUserRecord)
#include "test_user_record.moc"
