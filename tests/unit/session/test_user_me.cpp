/*
 * Drives the logged-in user's record through imports and setters, then checks what follows as time
 * passes. Each test logs in through the fixture and moves time with Timers::advance instead of
 * waiting, so deadlines can be checked closely. Results are read from the user's fields, the calls
 * recorded on f.chat, and the chat lines or popup shown.
 */
#include "sessionfixture.h"

#include "layout/chat/ztchatmessage.h"

class TestUserMe : public QObject
{
    Q_OBJECT
    SessionFixture f;

    int systemLines(ChatRoom* r)
    {
        int n = 0;
        for (ZTChatMessage* m : r->messages())
            n += m->type == ZTChatMessage::MSG_SYSTEM;
        return n;
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        // Cleared after succeed(), so the counts in a test leave out anything recorded during
        // set-up.
        f.chat->calls.clear();
    }
    void cleanup() { f.tearDown(); }

    void enchantmentEndsWithOneCheck()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        me->importFromFMS({{"id", me->id()},
                           {"invites", QVariantMap{}},
                           {"currentEffect", QVariantMap{{"type", "effect_1"}}},
                           {"effectTime", 12500}});
        // The imported 12500 reads back as 15 and runs for 15 seconds: no check after 14, zero
        // after 15. The five further seconds would expose a check repeated on each tick.
        QCOMPARE(me->effectTime(), 15);
        Timers::advance(14000);
        QVERIFY(f.chat->callsNamed("checkEffect").isEmpty());
        Timers::advance(1000);
        QCOMPARE(me->effectTime(), 0);
        Timers::advance(5000);
        QCOMPARE(f.chat->callsNamed("checkEffect").size(), 1);
    }

    void withoutInvitesTheOwnPartStays()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        me->setWagesTime(30);
        // Without the "invites" key 99 is ignored and 30 stays; the next import has the key,
        // though its map is empty, and 99 is taken.
        me->importFromFMS({{"id", me->id()}, {"wagesTime", 99}});
        QCOMPARE(me->wagesTime(), 30);
        me->importFromFMS({{"id", me->id()}, {"invites", QVariantMap{}}, {"wagesTime", 99}});
        QCOMPARE(me->wagesTime(), 99);
        me->setWagesTime(0);
        Timers::advance(3000);
        QCOMPARE(me->wagesTime(), 0);
    }

    void firstPurchaseReminders()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        auto* gen = new ChatRoom("GEN_ru", "", ZTChat::notifier());
        ZTChat::addRoom(gen);
        me->importFromFMS({{"id", me->id()}, {"firstPurchase", false}});
        // Seconds since the import, not gaps. The second round advances 120 * 1000 - 1 = 119999 ms
        // and still finds one line; one more millisecond brings the second.
        const QList<int> at = {10, 130, 370, 970};
        int seconds = 0;
        for (int i = 0; i < at.size(); ++i) {
            Timers::advance(qint64(at[i] - seconds) * 1000 - 1);
            QCOMPARE(systemLines(gen), i);
            Timers::advance(1);
            QCOMPARE(systemLines(gen), i + 1);
            seconds = at[i];
        }
        Timers::advance(3600000);
        QCOMPARE(systemLines(gen), 4);
        QVERIFY(gen->messages().last()->options.toMap().contains("link"));
    }

    void doubleCoinsStopsTheReminders()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        auto* gen = new ChatRoom("GEN_ru", "", ZTChat::notifier());
        ZTChat::addRoom(gen);
        // Set before the import that would start the reminders; the hour waited covers all four
        // times of the test above.
        ServerState::instance()->setDoubleCoins(true);
        me->importFromFMS({{"id", me->id()}, {"firstPurchase", false}});
        Timers::advance(3600000);
        QCOMPARE(systemLines(gen), 0);
    }

    void proReminder_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<bool>("shown");
        QTest::newRow("4 days") << qint64(4) * 86400000 << true;
        // The limit is strict, so exactly five days shows nothing.
        QTest::newRow("exactly 5 days") << qint64(5) * 86400000 << false;
        QTest::newRow("past") << qint64(-1000) << false;
    }
    void proReminder()
    {
        QFETCH(qint64, left);
        QFETCH(bool, shown);
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        TimeUtils::setServerTime(1735189200000);
        const double expires = double(TimeUtils::serverTime() + left);
        me->importFromGAE({{"pro_expires", expires}});
        // The flag is static, so the false rows after the true one rely on it being cleared
        // between rows.
        QCOMPARE(ZTUserMe::isProExpireReminded, shown);
        QCOMPARE(f.zt->popuper->currentPopup() != nullptr, shown);
        if (shown) {
            f.zt->popuper->currentPopup()->hide();
            // The same expiry imported again must not reopen the popup once it has been shown and
            // hidden.
            me->importFromGAE({{"pro_expires", expires}});
            QVERIFY(!f.zt->popuper->currentPopup());
        }
    }

    void proEndsOnTime()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        TimeUtils::setServerTime(1735189200000);
        // The expiry falls between the two advances: still pro at 2000 ms, ended by 3000.
        me->setPro_expires(double(TimeUtils::serverTime() + 2500));
        me->setIsPro(true);
        Timers::advance(2000);
        QVERIFY(me->isPro());
        Timers::advance(1000);
        QVERIFY(!me->isPro());
    }

    void cityGoesToTheServerOnce()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        me->setCity(0);
        me->setCity(55);
        me->setCity(55);
        const auto c = f.chat->callsNamed("setChatCity");
        // Three calls send one request: neither the 0 nor the repeated 55 reaches the server.
        QCOMPARE(c.size(), 1);
        QCOMPARE(c.first().args, QVariantList{55});
    }

    void legionOwnerNeedsTheRecord()
    {
        ZTUserMe* me = f.logInAs(SessionFixture::uid(1));
        me->setLegionId(me->id());
        // A legion id equal to the user's own id is not enough; ownership also needs the record
        // given to updateLegion.
        QVERIFY(!me->isLegionOwner());
        me->updateLegion({{"id", me->id()}});
        QVERIFY(me->isLegionOwner());
    }
};

QTEST_GUILESS_MAIN(TestUserMe)
#include "test_user_me.moc"
