// The stand-in's room games over real RTMP: the prices and owned games, buying and starting
// with their refusals, the casino's stakes and bank with the coins moving, and the stop.

#include "rawclient.h"

#include <QTest>

using zt::test::barrier;
using zt::test::StandinProcess;
using zt::test::waitUntil;
namespace demo = zt::test::demo;

class tst_StandinGames : public QObject
{
    Q_OBJECT

    StandinProcess standin;

    std::unique_ptr<RawClient> login(const char* session)
    {
        auto c = std::make_unique<RawClient>(standin.caFile());
        if (!c->openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), session) || !c->waitFor("logIn")
            || !c->waitFor("addChatRoom"))
            return nullptr;
        return c;
    }
    static qint64 lastMoney(RawClient& c) { return c.cb.last("updateMoney").value(0).toLongLong(); }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }

    // Prices come from the world; a type is bought once, the cities are only started, and one
    // game runs per room.
    void buyAndStart()
    {
        auto alice = login(demo::alice.session);
        auto egor = login(demo::egor.session);
        QVERIFY(alice && egor);
        const QVariantMap games = alice->call("getGames").toMap();
        QCOMPARE(games.value("prices").toMap().value("vic_1").toInt(), 80);
        QVERIFY(games.value("userGames").toMap().isEmpty());

        QCOMPARE(alice->call("startGame", {"casino_1"}), QVariant(1)); // not bought
        QCOMPARE(alice->call("buyGame", {"city_1"}), QVariant(4));
        QCOMPARE(alice->call("buyGame", {"chess"}), QVariant(4));
        QCOMPARE(egor->call("buyGame", {"casino_1"}), QVariant(2)); // 5 coins
        QCOMPARE(alice->call("buyGame", {"casino_1"}), QVariant(0));
        QVERIFY(waitUntil([&] { return lastMoney(*alice) == 5000 - 100; }, 5000));
        QCOMPARE(alice->call("buyGame", {"casino_1"}), QVariant(1));
        QCOMPARE(alice->call("getGames").toMap().value("userGames").toMap(), (QVariantMap{{"casino_1", true}}));

        QCOMPARE(alice->call("startGame", {"casino_1"}), QVariant(0));
        QVERIFY(alice->waitFor("onStartGame"));
        const QVariantList started = alice->cb.last("onStartGame");
        QCOMPARE(started.value(0).toMap().value("type").toString(), QString("casino_1"));
        QCOMPARE(started.value(1).toString(), QString(demo::alice.id));
        QCOMPARE(alice->call("startGame", {"city_1"}), QVariant(1)); // a game runs already
    }

    // Boris stakes and takes it back and stakes again; only Alice runs the bank; the winner
    // (the only staker) gets the bank and the room sees the type-7 line and the new bank.
    void casinoBank()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        QCOMPARE(alice->call("buyGame", {"casino_2"}), QVariant(0));
        QCOMPARE(alice->call("startGame", {"casino_2"}), QVariant(0));
        QCOMPARE(boris->call("callGame", {"addStake", demo::alice.id}), QVariant(0)); // not in the room
        QCOMPARE(boris->call("enterRoom", {demo::alice.id}), QVariant(0));
        QVERIFY(boris->waitFor("onAllowEnterRoom"));
        QCOMPARE(boris->cb.last("onAllowEnterRoom").value(0).toMap().value("game").toMap().value("type").toString(),
                 QString("casino_2"));

        QCOMPARE(alice->call("callGame", {"run", demo::alice.id}), QVariant(1)); // nobody staked
        QCOMPARE(boris->call("callGame", {"removeStake", demo::alice.id}), QVariant(1));
        QCOMPARE(boris->call("callGame", {"addStake", demo::alice.id}), QVariant(4));
        QCOMPARE(boris->call("callGame", {"addStake", demo::alice.id}), QVariant(1));
        QVERIFY(waitUntil([&] { return lastMoney(*boris) == 3000 - 40; }, 5000));
        QCOMPARE(boris->call("callGame", {"removeStake", demo::alice.id}), QVariant(2));
        QVERIFY(waitUntil([&] { return lastMoney(*boris) == 3000; }, 5000));
        QCOMPARE(boris->call("callGame", {"addStake", demo::alice.id}), QVariant(4));
        QCOMPARE(boris->call("callGame", {"run", demo::alice.id}), QVariant(0)); // not the owner
        QCOMPARE(boris->call("callGame", {"addStake", demo::boris.id}), QVariant(0)); // no casino there
        QVERIFY(waitUntil(
            [&] {
            const QVariantMap g = alice->cb.last("updateGame").value(1).toMap();
            return g.value("bank").toInt() == 40 && g.value("staks").toMap().contains(demo::boris.id);
            },
            5000));

        const int lines = boris->cb.count("addMessage");
        QCOMPARE(alice->call("callGame", {"run", demo::alice.id}), QVariant(3));
        QVERIFY(boris->waitFor("addMessage", lines + 1));
        const QVariantMap line = boris->cb.last("addMessage").value(1).toMap();
        QCOMPARE(line.value("msgType").toInt(), 7);
        QCOMPARE(line.value("fromId").toString(), QString(demo::boris.id));
        QCOMPARE(line.value("options").toMap().value("bank").toInt(), 40);
        QVERIFY(waitUntil([&] { return lastMoney(*boris) == 3000; }, 5000));
        QVERIFY(waitUntil([&] { return alice->cb.last("updateGame").value(1).toMap().value("bank").toInt() == 0; }, 5000));
    }

    // A viewer cannot stop the game; the owner can, and the room hears it.
    void stopGame()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        QCOMPARE(alice->call("startGame", {"city_3"}), QVariant(0));
        QCOMPARE(boris->call("enterRoom", {demo::alice.id}), QVariant(0));
        QCOMPARE(boris->call("stopGame"), QVariant(1));
        QCOMPARE(alice->call("stopGame"), QVariant(0));
        QVERIFY(boris->waitFor("onRemoveGame"));
        QCOMPARE(boris->cb.last("onRemoveGame"), QVariantList{demo::alice.id});
        QCOMPARE(alice->call("startGame", {"city_1"}), QVariant(0)); // the room is free again
    }
};

QTEST_GUILESS_MAIN(tst_StandinGames)
#include "test_standin_games.moc"
