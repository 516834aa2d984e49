// The stand-in's room games over real RTMP: the prices and owned games, buying and starting
// with their refusals, the casino's stakes, bank and jackpot with the coins moving, the quiz's
// questions and answers, the cities chain, and the stop.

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
    static QVariantMap line(const QString& text, const char* from) { return {{"text", text}, {"fromId", from}}; }
    // The newest "addMessage" of that type the client heard, waiting for one after `after`.
    static QVariantMap gameLine(RawClient& c, int type, int after)
    {
        QVariantMap found;
        waitUntil(
            [&] {
            const auto all = c.cb.all("addMessage");
            for (int i = int(all.size()) - 1; i >= after; --i) {
                const QVariantMap m = all.at(i).value(1).toMap();
                if (m.value("msgType").toInt() == type) {
                    found = m;
                    return true;
                }
            }
            return false;
            },
            5000);
        return found;
    }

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

    // The jackpot is the owner's casino's: refused without a game, for another game and twice;
    // the next play pays it to the winner and takes it off.
    void jackpot()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        QCOMPARE(alice->call("buyJackpot"), QVariant(1));
        QCOMPARE(alice->call("startGame", {"city_1"}), QVariant(0));
        QCOMPARE(alice->call("buyJackpot"), QVariant(2));
        QCOMPARE(alice->call("stopGame"), QVariant(0));
        QCOMPARE(alice->call("buyGame", {"casino_1"}), QVariant(0));
        QCOMPARE(alice->call("startGame", {"casino_1"}), QVariant(0));
        QCOMPARE(boris->call("buyJackpot"), QVariant(1)); // a viewer has no casino of his own
        QCOMPARE(alice->call("buyJackpot"), QVariant(0));
        QVERIFY(waitUntil([&] { return lastMoney(*alice) == 5000 - 100 - 150; }, 5000));
        QCOMPARE(alice->call("buyJackpot"), QVariant(3));
        QVERIFY(waitUntil([&] { return alice->cb.last("updateGame").value(1).toMap().value("isJackpot").toBool(); }, 5000));

        QCOMPARE(boris->call("enterRoom", {demo::alice.id}), QVariant(0));
        QCOMPARE(boris->call("callGame", {"addStake", demo::alice.id}), QVariant(4));
        const int lines = boris->cb.count("addMessage");
        QCOMPARE(alice->call("callGame", {"run", demo::alice.id}), QVariant(3));
        const QVariantMap won = gameLine(*boris, 7, lines);
        QCOMPARE(won.value("options").toMap(), (QVariantMap{{"bank", 40}, {"jackpot", 300}}));
        QVERIFY(waitUntil([&] { return lastMoney(*boris) == 3000 + 300; }, 5000));
        QVERIFY(waitUntil(
            [&] {
            const QVariantMap g = alice->cb.last("updateGame").value(1).toMap();
            return !g.value("isJackpot").toBool() && g.value("jackpot").toInt() == 0;
            },
            5000));
    }

    // Only the owner asks, and not again inside the cooldown; the first line equal to the answer
    // (blanks and case aside) wins; the owner's own answer is the cheat line.
    void quiz()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        QCOMPARE(alice->call("buyGame", {"vic_1"}), QVariant(0));
        QCOMPARE(alice->call("startGame", {"vic_1"}), QVariant(0));
        QCOMPARE(boris->call("enterRoom", {demo::alice.id}), QVariant(0));
        const QVariantMap question{{"quest", "Capital of Peru?"}, {"answer", "lima"}};
        QCOMPARE(boris->call("callGame", {"play", demo::alice.id, question}), QVariant(3));
        QCOMPARE(alice->call("callGame", {"play", demo::alice.id, QVariant()}), QVariant(0)); // no question
        int lines = boris->cb.count("addMessage");
        QCOMPARE(alice->call("callGame", {"play", demo::alice.id, question}), QVariant(4));
        const QVariantMap asked = gameLine(*boris, 10, lines);
        QCOMPARE(asked.value("text").toString(), QString("Capital of Peru?"));
        QCOMPARE(asked.value("fromId").toString(), QString(demo::alice.id));
        QVERIFY(waitUntil([&] { return alice->cb.last("updateGame").value(1).toMap().value("seconds").toInt() == 30; }, 5000));
        QCOMPARE(alice->call("callGame", {"play", demo::alice.id, question}), QVariant(5));

        QVERIFY(boris->call("sendMessage", {demo::alice.id, line("  LIMA ", demo::boris.id), 1}).toMap().contains("time"));
        const QVariantMap win = gameLine(*boris, 11, lines);
        QCOMPARE(win.value("fromId").toString(), QString(demo::boris.id));
        const QVariantMap options = win.value("options").toMap();
        QCOMPARE(options.value("stack").toInt(), 10);
        QCOMPARE(options.value("winWord").toString(), QString("lima"));
        QCOMPARE(options.value("hit").toBool(), false);
        QVERIFY(waitUntil([&] { return lastMoney(*boris) == 3000 + 10; }, 5000));
        // Answered: the same word again wins nothing.
        lines = boris->cb.count("addMessage");
        QVERIFY(alice->call("sendMessage", {demo::alice.id, line("lima", demo::alice.id), 2}).toMap().contains("time"));
        QVERIFY(barrier(&boris->conn));
        QCOMPARE(gameLine(*boris, 11, lines + 1), QVariantMap());
    }

    void quizOwnAnswer()
    {
        auto alice = login(demo::alice.session);
        QVERIFY(alice);
        QCOMPARE(alice->call("buyGame", {"vic_2"}), QVariant(0));
        QCOMPARE(alice->call("startGame", {"vic_2"}), QVariant(0));
        QCOMPARE(alice->call("callGame", {"play", demo::alice.id, QVariantMap{{"quest", "2+2?"}, {"answer", "four"}}}),
                 QVariant(4));
        const int lines = alice->cb.count("addMessage");
        QVERIFY(alice->call("sendMessage", {demo::alice.id, line("Four", demo::alice.id), 1}).toMap().contains("time"));
        const QVariantMap cheat = gameLine(*alice, 22, lines);
        QCOMPARE(cheat.value("options").toMap().value("winWord").toString(), QString("four"));
    }

    // Cities from the list, each beginning with the last one's last letter, win the owner's
    // prize; a city named already is told; a chain of five ends with its winner.
    void citiesChain()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        QCOMPARE(alice->call("startGame", {"city_1"}), QVariant(0));
        QVERIFY(alice->waitFor("onStartGame"));
        QCOMPARE(alice->cb.last("onStartGame").value(0).toMap().value("money").toInt(), 10);
        QCOMPARE(boris->call("enterRoom", {demo::alice.id}), QVariant(0));
        auto say = [&](const QString& text) {
            return boris->call("sendMessage", {demo::alice.id, line(text, demo::boris.id), 1}).toMap().contains("time");
        };
        QVERIFY(say("Moscow"));
        QVERIFY(boris->waitFor("RightCity"));
        QCOMPARE(boris->cb.last("RightCity"), (QVariantList{demo::boris.id, "Moscow", "w", 10}));
        QVERIFY(waitUntil([&] { return lastMoney(*boris) == 3010; }, 5000));
        QVERIFY(waitUntil([&] { return lastMoney(*alice) == 4990; }, 5000));
        QVERIFY(waitUntil(
            [&] {
            const QVariantMap g = boris->cb.last("updateGame").value(1).toMap();
            return g.value("playLetter").toString() == "w" && g.value("lastCity").toString() == "Moscow";
            },
            5000));

        QVERIFY(say("moscow"));
        QVERIFY(boris->waitFor("DublicateCity"));
        QCOMPARE(boris->cb.last("DublicateCity"), QVariantList{"Moscow"});
        QVERIFY(say("Paris")); // not the letter asked for, not a line of the game
        QVERIFY(say("no such town"));
        QVERIFY(barrier(&boris->conn));
        QCOMPARE(boris->cb.count("RightCity"), 1);

        for (const char* city : {"Warsaw", "Wellington", "Nice"})
            QVERIFY(say(city));
        QVERIFY(boris->waitFor("RightCity", 4));
        QVERIFY(say("Edinburgh")); // the fifth
        QVERIFY(boris->waitFor("CityGameWinner"));
        QCOMPARE(boris->cb.last("CityGameWinner"), (QVariantList{demo::boris.id, "Edinburgh", 10 + 50, 10}));
        QVERIFY(waitUntil(
            [&] { return boris->cb.last("updateGame").value(1).toMap().value("playLetter").toString().isEmpty(); }, 5000));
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
