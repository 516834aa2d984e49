/*
 * Checks how user records are fetched in batches and how long they live. UserLoaderGAE collects
 * ids for 500 ms on the Timers clock, sends them to the directory link with a key for the batch,
 * and runs the waiting callbacks when the reply with that key comes. Records sit in PoolUsers,
 * which hands out one object per id and drops idle ones in autoClean. The fixture's directory
 * records calls instead of sending them, so a test advances the clock, looks at the calls and then
 * answers them itself.
 */
#include "sessionfixture.h"

#include "layout/chat/chatroom.h"
#include "utils/holds.h"

class TestPoolLoader : public QObject
{
    Q_OBJECT
    SessionFixture f;
    static QString uid(int n) { return SessionFixture::uid(n); }

private slots:
    void init()
    {
        f.setUp();
        // Batches leave only over a link that is up, so the tests start with a connected
        // directory.
        f.directory->succeed();
    }
    void cleanup() { f.tearDown(); }

    void guestsAnswerAtOnce()
    {
        // A guest id and an empty id have nothing to look up: the callback runs inside load,
        // before it returns.
        for (const QString& id : {QString("g12"), QString()}) {
            ZTUser* got = nullptr;
            UserLoaderGAE::load(id, [&](ZTUser* u) { got = u; });
            QVERIFY(got);
            QVERIFY(got->online());
            QCOMPARE(got->avatar(), got->nick());
        }
        // A full window passes, so a batch queued by mistake would show up in the calls.
        Timers::advance(500);
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());
    }

    void tenLoadsInOneWindowMakeOneRequest()
    {
        QStringList order;
        // The number in front of the nick records the order in which the callbacks run, which must
        // be the order of the load calls.
        for (int i = 0; i < 10; ++i)
            UserLoaderGAE::load(uid(1), [&order, i](ZTUser* u) { order.append(QString::number(i) + u->nick()); });
        Timers::advance(499);
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());
        Timers::advance(1);
        const auto calls = f.directory->callsNamed("loadUsers");
        QCOMPARE(calls.size(), 1);
        // Ten loads of one id put it into the request once.
        QCOMPARE(calls.first().args.value(0).toList(), QVariantList{uid(1)});
        f.answerDirectory({{uid(1), {{"nick", "Ann"}}}});
        QCOMPARE(order.size(), 10);
        QCOMPARE(order.first(), QString("0Ann"));
        QCOMPARE(order.last(), QString("9Ann"));
        // Loaded in full now: no further request.
        bool again = false;
        UserLoaderGAE::load(uid(1), [&](ZTUser*) { again = true; });
        // Runs inside load, with no clock step and no answer from the directory.
        QVERIFY(again);
    }

    void packsHoldOnlyMissingIds()
    {
        PoolUsers::getUserById(uid(2))->setIsFullInfo(true);
        bool called = false;
        // The complete record and the guest leave nothing to ask for, so no pack is returned and
        // the callback has already run.
        QVERIFY(!UserLoaderGAE::loadUsers(QStringList{uid(2), "g5"},
                                          [&](const QMap<QString, ZTUser*>&) { called = true; }));
        QVERIFY(called);

        QMap<QString, ZTUser*> result;
        auto pack = UserLoaderGAE::loadUsers(QStringList{uid(2), uid(3)},
                                             [&](const QMap<QString, ZTUser*>& r) { result = r; });
        QVERIFY(pack);
        // The pack lists what is still missing, but the result covers every id asked for,
        // including the one already complete.
        QCOMPARE(*pack, QStringList{uid(3)});
        Timers::advance(500);
        f.answerDirectory();
        QCOMPARE(result.keys(), (QStringList{uid(2), uid(3)}));
    }

    void objectKeysSendGuests()
    {
        // Ids passed as keys of a map skip the guest filter that applies to a list, so g7 is sent.
        UserLoaderGAE::loadUsers(QVariantMap{{"g7", true}}, [](const QMap<QString, ZTUser*>&) {});
        Timers::advance(500);
        QCOMPARE(f.directory->callsNamed("loadUsers").first().args.value(0).toList(), QVariantList{"g7"});
    }

    void stoppedPackNeverCalls()
    {
        bool called = false;
        auto pack = UserLoaderGAE::loadUsers(QStringList{uid(4)}, [&](const QMap<QString, ZTUser*>&) { called = true; });
        Timers::advance(500);
        // The request is already out and its reply still comes; stopping the pack only keeps its
        // callback from running.
        UserLoaderGAE::stopLoadUsers(pack);
        f.answerDirectory();
        QVERIFY(!called);
    }

    void requestsDuringABatchAreServedByItsReply()
    {
        UserLoaderGAE::load(uid(5), [](ZTUser*) {});
        Timers::advance(500); // the batch is on its way
        bool served = false;
        UserLoaderGAE::load(uid(5), [&](ZTUser*) { served = true; });
        f.answerDirectory();
        // The second load joined after sending, yet the same reply answers it, with no window of
        // its own.
        QVERIFY(served);
    }

    // A lost batch is asked once more, then its callers go on with what the pool has.
    void failedBatchIsRetriedOnceThenAnswered()
    {
        ZTUser* got = nullptr;
        UserLoaderGAE::load(uid(6), [&](ZTUser* u) { got = u; });
        Timers::advance(500);
        auto first = f.directory->callsNamed("loadUsers");
        QCOMPARE(first.size(), 1);
        // Clearing leaves only the retry to be found below; first is a copy and keeps the original
        // arguments.
        f.directory->calls.clear();
        // The second argument is the key of the batch, which ties an error or a reply to its
        // request.
        UserLoaderGAE::connection()->onErrorLoadUsers(first.first().args.value(1));
        auto second = f.directory->callsNamed("loadUsers");
        QCOMPARE(second.size(), 1);
        // The retry gets a key of its own, so a late answer to the first try can be told apart.
        QVERIFY(second.first().args.value(1) != first.first().args.value(1));
        QVERIFY(!got);
        f.directory->calls.clear();
        Timers::advance(91000); // the retry times out too
        // After the second loss the caller gets the pooled record as it is, so that nobody waits
        // forever.
        QVERIFY(got);
        QCOMPARE(got->id(), uid(6));
        // The late reply of the first key is ignored.
        UserLoaderGAE::connection()->onLoadUsers(QVariantMap{{uid(6), QVariantMap{{"nick", "Late"}}}},
                                                 first.first().args.value(1));
        QVERIFY(got->nick() != QString("Late"));
    }

    void nothingIsSentWhileTheLinkIsDown()
    {
        f.directory->fail();
        UserLoaderGAE::load(uid(7), [](ZTUser*) {});
        // Two windows pass without a request, but the id is not lost: it goes out once the link is
        // up again.
        Timers::advance(1000);
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());
        f.directory->succeed();
        Timers::advance(500);
        QCOMPARE(f.directory->callsNamed("loadUsers").size(), 1);
    }

    void closedLinkStaysClosed()
    {
        const int opens = f.directory->opens.size();
        f.directory->fail(); // a reopen is now waiting for its delay
        UserLoaderGAE::close();
        // 30 s is longer than the longest reopen delay of 20 s, so a reopen still pending would
        // have happened by now.
        Timers::advance(30000);
        QCOMPARE(f.directory->opens.size(), opens);
    }

    void reopenDelayBounds()
    {
        auto* loader = UserLoaderGAE::connection();
        const int opens = f.directory->opens.size();
        for (int i = 1; i <= 6; ++i) {
            f.directory->fail();
            // The upper limit of the delay goes 8, 12, 16, 20, 4 and 8 s for failures 1 to 6: it
            // grows, then starts over when the count reaches a multiple of five.
            const qint64 bound = qint64(i % 5 + 1) * 4000;
            Timers::advance(bound);
            // Exactly one open for each failure, within its limit.
            QCOMPARE(f.directory->opens.size(), opens + i);
        }
        QCOMPARE(loader->reconnectedCount, 6);
    }

    void deleteRefillsTheSameRecord()
    {
        UserLoaderGAE::load(uid(8), [](ZTUser*) {});
        Timers::advance(500);
        f.answerDirectory({{uid(8), {{"nick", "Old"}}}});
        ZTUser* held = PoolUsers::getUserById(uid(8));
        QVERIFY(held->isFullInfo());
        UserLoaderGAE::connection()->u(uid(8));
        // The record keeps its address, so whoever holds the pointer sees the new data. Only its
        // full-info mark is gone, which makes the next load ask the directory again.
        QCOMPARE(PoolUsers::getUserById(uid(8)), held);
        QVERIFY(!held->isFullInfo());
        UserLoaderGAE::load(uid(8), [](ZTUser*) {});
        Timers::advance(500);
        f.answerDirectory({{uid(8), {{"nick", "New"}}}});
        QCOMPARE(held->nick(), QString("New"));
        // The list and the index by id agree in size, so refilling added no second record.
        QCOMPARE(PoolUsers::length(), PoolUsers::indexByIds.size());
    }

    void uncacheTellsTheDirectory()
    {
        UserLoaderGAE::uncacheUser(uid(9));
        // Not batched: the call is there without any step of the clock.
        const auto c = f.directory->callsNamed("uncacheUser");
        QCOMPARE(c.size(), 1);
        QCOMPARE(c.first().args, QVariantList{uid(9)});
    }

    void cleaningDropsIdleRecordsAboveTheBound()
    {
        for (int i = 0; i < PoolUsers::CLEAN_ABOVE; ++i)
            PoolUsers::getUserById(uid(100000 + i));
        // 240 s idle; this adds up with the 61 s below.
        Timers::advance(240000);
        PoolUsers::autoClean();
        QCOMPARE(PoolUsers::length(), PoolUsers::CLEAN_ABOVE); // exactly at the bound: nothing
        PoolUsers::getUserById(uid(1)); // the 15001st
        Timers::advance(61000); // old ones idle 301 s; the new one 61 s
        // Looking a record up counts as use and restarts its idle time.
        PoolUsers::getUserById(uid(100000)); // fresh again
        PoolUsers::autoClean();
        // Cleaning does not stop at the bound: once above it, all idle records go. The fresh
        // lookup and the 61 s old record remain.
        QCOMPARE(PoolUsers::length(), 2);
    }

    // The directory takes at most 1000 ids a request: a room of 5000 unknown users goes out
    // in five, and its pack is answered once all five are.
    void largeBatchesGoOutInParts()
    {
        QStringList ids;
        for (int i = 0; i < 5000; ++i)
            ids << uid(200000 + i);
        QMap<QString, ZTUser*> got;
        UserLoaderGAE::loadUsers(ids, [&](const QMap<QString, ZTUser*>& users) { got = users; });
        Timers::advance(500);
        const auto calls = f.directory->callsNamed("loadUsers");
        QCOMPARE(calls.size(), 5);
        QSet<QString> asked;
        for (const auto& c : calls) {
            QVERIFY(c.args.value(0).toList().size() <= UserLoaderGAE::MAX_IDS_PER_REQUEST);
            for (const QVariant& id : c.args.value(0).toList())
                asked.insert(id.toString());
        }
        // Five requests of at most 1000 ids cover 5000 different ones, so each is full and no id
        // is sent twice.
        QCOMPARE(asked.size(), 5000);
        f.directory->calls.clear();
        // The pack waits for its last part: four answers out of five bring no callback.
        for (int i = 0; i < 4; ++i)
            f.answerLoadUsers(calls.at(i).args);
        QVERIFY(got.isEmpty());
        f.answerLoadUsers(calls.at(4).args);
        QCOMPARE(got.size(), 5000);
        QVERIFY(got.value(uid(204999))->isFullInfo());
    }

    // Records that a room's user list shows stay alive when the pool drops them (a switch of
    // instance, the cleaning); they go once the list lets them go.
    void droppedRecordsLiveWhileHeld()
    {
        auto* room = new ChatRoom("GEN_ru", "GEN_ru");
        ZTUser* listed = PoolUsers::getUserById(uid(1));
        // These guards turn null when their record is deleted, so the test can see a deletion
        // without touching freed memory.
        QPointer<ZTUser> listedGuard(listed);
        QPointer<ZTUser> loose(PoolUsers::getUserById(uid(2)));
        // Held keeps a record alive just as a room's user list does.
        Held<ZTUser> single(PoolUsers::getUserById(uid(3)));
        room->addUser(listed);
        PoolUsers::Clear();
        // Deletions are posted to the event loop; without a running loop they have to be carried
        // out by hand before the guards tell anything.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(listedGuard);
        QVERIFY(single);
        QVERIFY(!loose);
        QCOMPARE(room->usersModel()->count(), 1);
        QCOMPARE(room->usersModel()->at(0)->id(), uid(1)); // reads the record: no use after free
        QVERIFY(PoolUsers::getUserById(uid(1)) != listed); // the pool made a new one
        // The two held records, one by the room and one by single, are out of the pool but still
        // tracked.
        QCOMPARE(PoolUsers::retained(), 2);

        // The cleaning drops idle records above its bound, but not one a list shows.
        for (int i = 0; i < PoolUsers::CLEAN_ABOVE; ++i)
            PoolUsers::getUserById(uid(300000 + i));
        ZTUser* shown = PoolUsers::getUserById(uid(300000));
        room->addUser(shown);
        Timers::advance(PoolUsers::IDLE_MS + 1000);
        // A fresh record, made after the idle time has passed.
        PoolUsers::getUserById(uid(4));
        PoolUsers::autoClean();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(room->usersModel()->count(), 2);
        QCOMPARE(room->usersModel()->at(1)->id(), uid(300000));

        // Let go, they are deleted at the next cleaning.
        QPointer<ZTUser> shownGuard(shown);
        // Deleting the room releases the records in its list. Releasing does not delete them by
        // itself; autoClean does, so it has to run before the guards are checked.
        delete room;
        single.reset(nullptr);
        PoolUsers::autoClean();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!listedGuard);
        QVERIFY(!shownGuard);
        QCOMPARE(PoolUsers::retained(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPoolLoader)
#include "test_pool_loader.moc"
