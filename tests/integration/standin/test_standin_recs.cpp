// The stand-in's praise, complaint and black market: the giver is the connection's user, a
// pair rates once a day, the reputation keeps to the level's bound, and quantities bought are
// checked against the bound and the buyer's coins.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QtTest>

using zt::test::StandinProcess;
namespace demo = zt::test::demo;
namespace zt::test::demo {
inline constexpr DemoUser dasha{"f131d8d099e3ec738af721a943b593a9", "demo-session-dasha", "Даша"};
} // namespace zt::test::demo

class TestStandinRecs : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    std::unique_ptr<RawClient> login(const char* session)
    {
        auto c = std::make_unique<RawClient>(standin.caFile());
        if (!c->openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), session) || !c->waitFor("logIn"))
            return nullptr;
        return c;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanupTestCase() { standin.stop(); }

    void praiseAndComplain()
    {
        auto vera = login(demo::vera.session); // 2 recommendations, reputation 65
        auto dasha = login(demo::dasha.session); // 2 recommendations, reputation 70
        auto alice = login(demo::alice.session); // the queen: steps of ten
        auto egor = login(demo::egor.session); // none left
        auto guest = login(nullptr);
        QVERIFY(vera && dasha && alice && egor && guest);

        QCOMPARE(vera->call("appendRec", {true, demo::dasha.id}).toInt(), 101);
        QVERIFY(dasha->waitFor("appendRec"));
        QCOMPARE(dasha->cb.last("appendRec"), (QVariantList{1, 71, demo::vera.id}));
        QCOMPARE(vera->call("appendRec", {false, demo::dasha.id}).toInt(), 2); // once a day a pair

        QCOMPARE(dasha->call("appendRec", {false, demo::vera.id}).toInt(), 101);
        QVERIFY(vera->waitFor("appendRec"));
        QCOMPARE(vera->cb.last("appendRec"), (QVariantList{-2, 63, demo::dasha.id}));

        QCOMPARE(alice->call("appendRec", {true, demo::vera.id}).toInt(), 104);
        QVERIFY(vera->waitFor("appendRec", 2));
        QCOMPARE(vera->cb.last("appendRec").value(0).toInt(), 10);

        QCOMPARE(alice->call("appendRec", {true, demo::alice.id}).toInt(), 5);
        QCOMPARE(egor->call("appendRec", {true, demo::alice.id}).toInt(), 1);
        QCOMPARE(guest->call("appendRec", {true, demo::alice.id}).toInt(), 11);
        QCOMPARE(alice->call("appendRec", {true, demo::boris.id}).toInt(), 4); // not online
        auto kira = login(demo::kira.session); // chat-banned
        QVERIFY(kira);
        QCOMPARE(kira->call("appendRec", {true, demo::alice.id}).toInt(), 8);
        QCOMPARE(kira->call("appendRec", {false, demo::alice.id}).toInt(), 9);
    }

    void blackMarket()
    {
        auto boris = login(demo::boris.session); // 3000 coins, reputation 80, fame 6200
        auto egor = login(demo::egor.session); // 5 coins
        auto guest = login(nullptr);
        QVERIFY(boris && egor && guest);

        QCOMPARE(boris->call("buyRec", {3}).toInt(), 5);
        QVERIFY(boris->waitFor("appendRec"));
        QCOMPARE(boris->cb.last("appendRec").value(1).toInt(), 83);
        QVERIFY(boris->waitFor("updateMoney"));
        QCOMPARE(boris->cb.last("updateMoney").value(0).toLongLong(), 3000 - 450);
        QCOMPARE(boris->call("buyRec", {0}).toInt(), 1);
        QCOMPARE(boris->call("buyRec", {-3}).toInt(), 2);
        QCOMPARE(boris->call("buyRec", {1e15}).toInt(), 2);
        QCOMPARE(boris->call("buyRec", {"many"}).toInt(), 2);
        QCOMPARE(boris->call("buyRec", {600}).toInt(), 3); // past the level's bound
        QCOMPARE(egor->call("buyRec", {1}).toInt(), 4);
        QCOMPARE(guest->call("buyRec", {1}).toInt(), 8);

        QCOMPARE(boris->call("buyFame", {12}).toInt(), 4);
        QVERIFY(boris->waitFor("updateMoneyAndFame"));
        QCOMPARE(boris->cb.last("updateMoneyAndFame"), (QVariantList{3000.0 - 450 - 18, 6212.0}));
        QCOMPARE(boris->call("buyFame", {0}).toInt(), 1);
        QCOMPARE(boris->call("buyFame", {-1}).toInt(), 2);
        QCOMPARE(egor->call("buyFame", {10}).toInt(), 3);
        QCOMPARE(guest->call("buyFame", {1}).toInt(), 8);
    }
};

QTEST_MAIN(TestStandinRecs)
#include "test_standin_recs.moc"
