/*
 * Exercises WebStagePanel through Qt Test by its visible effects: the page URL, the client state,
 * the messages sent to the shell, and the requests made to chat and the directory. One fixture is
 * shared; a test that needs a client sets it up in its own body, and it is torn down after each
 * test function or data row. Chat and directory replies are delivered by hand, so a test chooses
 * when an answer arrives and can check what holds before it. Hooks stand in for the camera, the
 * date and the lines shown to the user.
 */
#include "bridgesfixture.h"

#include "core/appsettings.h"
#include "mobile/shellevents.h"
#include "mobile/contract/contractbus.h"

#include <QtTest>

class TestBridgesStage : public QObject
{
    Q_OBJECT
    BridgesFixture f;
    QString me = BridgesFixture::uid(1);

private slots:
    void cleanup() { f.tearDown(); }

    void escapeIsTheClassicOne()
    {
        // A space becomes %20 while a plus stays as it is, so the two remain distinct; é is
        // escaped as its two UTF-8 bytes, %C3%A9.
        QCOMPARE(WebStagePanel::escape("http://a.b/c d?x=1&y=é@*_+-./"),
                 QString("http%3A//a.b/c%20d%3Fx%3D1%26y%3D%C3%A9@*_+-./"));
    }

    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("loopback http") << "http://127.0.0.1:8081/site/x" << true;
        QTest::newRow("localhost http") << "http://localhost/x" << true;
        QTest::newRow("https listed") << "https://127.0.0.1/x" << true;
        QTest::newRow("host not listed") << "https://evil.example/x" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // The test body lists site.example as an open host, so this row shows that being listed is
        // not enough for plain http.
        QTest::newRow("http elsewhere") << "http://site.example/x" << false;
    }
    void allowedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        f.setUp();
        AppSettings::get().openUrlHosts << "site.example";
        QCOMPARE(WebStagePanel::isAllowedAddress(QUrl(url)), allowed);
    }

    void tokenUsedOnceAndStateKept()
    {
        ZT* zt = f.setUp({"mode=gp"});
        // Declared before scope, so it is destroyed after it: the connection is gone before the
        // list it writes to.
        QList<QVariantMap> shell;
        QObject scope; // the bus outlives this function, also when a check fails early
        QObject::connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                         [&](const QString& t, const QVariantMap& d) {
            QVariantMap m = d;
            m.insert("type", t);
            shell.append(m);
        });
        zt->setCurrentState(ZT::NORMAL);
        WebStagePanel::tokenKnown = true;
        // The old redirect_uri value is there to be replaced: the expected URL keeps t=1 and
        // carries the escaped profile address instead of "old".
        WebStagePanel::tokenUrl = "http://127.0.0.1/signin?t=1&redirect_uri=old";
        WebStagePanel::OpenProfile("77");
        const QString site = AppSettings::get().platformSite;
        QCOMPARE(WebStagePanel::url().toString(QUrl::FullyEncoded),
                 "http://127.0.0.1/signin?t=1&redirect_uri=" + WebStagePanel::escape(site + "en/profile/77"));
        // The "!" marks the token address as spent, which is why the second page below opens with
        // its plain address.
        QCOMPARE(WebStagePanel::tokenUrl, QString("!"));
        QCOMPARE(shell.last().value("type"), QVariant("openProfile"));
        QVERIFY(shell.last().value("y").toInt() >= 46);
        QCOMPARE(WebStagePanel::title(), QString("Profile"));
        WebStagePanel::goPenaltyPage(); // second page: plain, whole stage
        QCOMPARE(WebStagePanel::url().toString(), site + "mainpage/auth");
        QCOMPARE(shell.last().value("y").toInt(), 0);
        QCOMPARE(WebStagePanel::title(), QString());
        // The second page was opened while the web stage was already showing. Had that overwritten
        // oldState, Close would return to the web stage instead of NORMAL.
        QCOMPARE(WebStagePanel::oldState, ZT::NORMAL);
        WebStagePanel::instance()->Close();
        QCOMPARE(zt->currentState(), ZT::NORMAL); // not "web_stage"
        QCOMPARE(shell.last().value("type"), QVariant("closeProfile"));
    }

    void serverAddressesOnlyWhenAllowed()
    {
        ZT* zt = f.setUp();
        zt->setCurrentState(ZT::NORMAL);
        // The refused address goes first, while the state is still NORMAL; after an accepted one
        // the state could not show the refusal.
        WebStagePanel::goToUrlPage("https://evil.example/phish");
        QCOMPARE(zt->currentState(), ZT::NORMAL);
        WebStagePanel::goToUrlPage("http://127.0.0.1:8081/site/news");
        QCOMPARE(zt->currentState(), ZT::WEB_STAGE);
        QCOMPARE(WebStagePanel::url(), QUrl("http://127.0.0.1:8081/site/news"));
    }

    void closeReloadsProfileAndTellsNewNick()
    {
        ZT* zt = f.setUp();
        f.logInAs(me);
        zt->me->setNick("Old");
        zt->setCurrentState(ZT::NORMAL);
        WebStagePanel::OpenSettings();
        WebStagePanel::instance()->Close();
        // The directory returns the nick the client already has, so this close must send no
        // updateNick. The second close gets "New" and must send exactly that.
        f.answerDirectory({{me, {{"nick", "Old"}}}});
        QVERIFY(f.chat->callsNamed("updateNick").isEmpty());
        WebStagePanel::OpenSettings();
        WebStagePanel::instance()->Close();
        f.answerDirectory({{me, {{"nick", "New"}}}});
        QCOMPARE(zt->me->nick(), QString("New"));
        // value(0) yields a default call when none was recorded, so a missing request fails the
        // comparison instead of reading past the list.
        QCOMPARE(f.chat->callsNamed("updateNick").value(0).args, QVariantList{"New"});
    }

    void supportRecord()
    {
        ZT* zt = f.setUp();
        f.logInAs(me);
        zt->me->setNick("Nick");
        WebStagePanel::hooks().cameraPermission = [] { return 7; };
        WebStagePanel::hooks().cameraCount = [] { return 2; };
        const QVariantMap r = WebStagePanel::supportInfo();
        QCOMPARE(r.value("cameraPermission"), QVariant("??"));
        QCOMPARE(r.value("cameraNum"), QVariant(2));
        QCOMPARE(r.value("userNick"), QVariant("Nick"));
        QVERIFY(r.value("stageSize").toString().contains('x'));
        // Also holds when the key is absent, since value() then returns an invalid QVariant.
        QVERIFY(r.value("currentCamMuted").isNull());
        for (int code : {-1, 0, 1, 2})
            QVERIFY(WebStagePanel::cameraPermissionText(code) != "??");
    }

    void askFriendshipLineOnlyWhenAccepted()
    {
        ZT* zt = f.setUp();
        f.logInAs(me);
        QStringList lines;
        AppHooks::get().addSystemMessage = [&](const QString& t, QObject*, QObject*, QObject*, const QVariant&) {
            lines << t;
            return true;
        };
        ZTUser* other = PoolUsers::getUserById(BridgesFixture::uid(2));
        WebStagePanel::askFriendship(other);
        QVERIFY(lines.isEmpty());
        auto call = f.chat->callsNamed("askFriendship").value(0);
        QCOMPARE(call.args, (QVariantList{other->id(), zt->me->nick()}));
        // An explicit false means refused and adds no line, whereas the empty reply to the second
        // request counts as accepted.
        call.onResult(false);
        QVERIFY(lines.isEmpty());
        WebStagePanel::askFriendship(other);
        f.chat->callsNamed("askFriendship").last().onResult(QVariant());
        QCOMPARE(lines, QStringList{"Friendship request sent"});
    }

    // Friends born today or tomorrow (same month, another year) get a line; banned online
    // users get their countdown, friends and idols also a line.
    void friendsCheck()
    {
        ZT* zt = f.setUp();
        f.logInAs(me);
        const QString a = BridgesFixture::uid(2), b = BridgesFixture::uid(3), c = BridgesFixture::uid(4),
                      d = BridgesFixture::uid(5), e = BridgesFixture::uid(6);
        zt->me->setFriends_uids({{a, true}, {b, true}, {c, true}, {d, true}});
        zt->me->setIdols({{e, true}});
        // The last day of a month makes tomorrow 1 April, so a birthday tomorrow falls in another
        // month.
        WebStagePanel::hooks().today = [] { return QDate(2026, 3, 31); };
        QList<QPair<QString, bool>> birthdays;
        QStringList bans;
        WebStagePanel::hooks().birthDayLine = [&](ZTUser* u, bool today) { birthdays.append({u->id(), today}); };
        WebStagePanel::hooks().banLine = [&](const QString& id, const QString&) { bans << id; };
        WebStagePanel::updateFriendLists();
        // The reply mixes a friend, an idol, the user himself and a stranger, one for each way a
        // ban is handled.
        f.chat->callsNamed("getOnlineBanedUsers").value(0).onResult(QVariantList{a, e, me, BridgesFixture::uid(9)});
        // Noon leaves room on both sides, so a shift of a few hours between time zones does not
        // change the day.
        auto dob = [](int y, int m, int d) {
            return double(QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch());
        };
        // Only the first matches: 31 March 1990. The second is tomorrow but in April, the third
        // has the current year, and the fourth has no date of birth.
        f.answerDirectory({{a, {{"nick", "A"}, {"dob", dob(1990, 3, 31)}}},
                           {b, {{"nick", "B"}, {"dob", dob(1991, 4, 1)}}},
                           {c, {{"nick", "C"}, {"dob", dob(2026, 3, 31)}}},
                           {d, {{"nick", "D"}}}});
        QVERIFY(WebStagePanel::isBirthDayAlertShowed);
        QCOMPARE(birthdays, (QList<QPair<QString, bool>>{{a, true}}));
        QCOMPARE(PoolUsers::getUserById(a)->banTime(), 3600.0);
        QCOMPARE(PoolUsers::getUserById(BridgesFixture::uid(9))->banTime(), 3600.0);
        // The user's own id was in the reply too, yet gets no countdown; the stranger gets one but
        // no line.
        QCOMPARE(zt->me->banTime(), 0.0);
        // Sorted because the order in which the lines arrive is not part of the check.
        bans.sort();
        QCOMPARE(bans, (QStringList{a, e}));
        // Once per log-in.
        WebStagePanel::updateFriendLists();
        QCOMPARE(f.chat->callsNamed("getOnlineBanedUsers").size(), 1);
        // Initialize clears the once-only mark, so the next update asks again and the count goes
        // from 1 to 2.
        WebStagePanel::Initialize();
        WebStagePanel::updateFriendLists();
        QCOMPARE(f.chat->callsNamed("getOnlineBanedUsers").size(), 2);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output must be included here,
// after the class.
QTEST_MAIN(TestBridgesStage)
#include "test_bridges_stage.moc"
