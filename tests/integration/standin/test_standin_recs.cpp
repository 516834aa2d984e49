// The stand-in's praise, complaint and black market: the giver is the connection's user, a
// pair rates once a day, the reputation keeps to the level's bound, and quantities bought are
// checked against the bound and the buyer's coins.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QJsonArray>
#include <QtTest>

using zt::test::StandinProcess;
using zt::test::waitUntil;
namespace demo = zt::test::demo;
namespace zt::test::demo {
inline constexpr DemoUser dasha{"f131d8d099e3ec738af721a943b593a9", "demo-session-dasha", "Даша"};
// 1 recommendation, last seen yesterday
inline constexpr DemoUser polina{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "demo-session-polina", "Polina"};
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

    // The first log-in of a day tops the recommendations up to the daily three; the next one
    // that day grants nothing. The control verb grants and takes back, never below 0.
    void grants()
    {
        auto polina = login(demo::polina.session);
        QVERIFY(polina);
        QVERIFY(polina->waitFor("addRec"));
        QCOMPARE(polina->cb.last("addRec"), QVariantList{3});
        polina.reset();
        QVERIFY(waitUntil([&] { return standin.connections("chat").isEmpty(); }, 10000));
        polina = login(demo::polina.session);
        auto vera = login(demo::vera.session); // seen an hour ago, 2 recommendations
        QVERIFY(polina && vera);
        // Answered after whatever the log-ins pushed.
        QVERIFY(polina->call("ping").toBool() && vera->call("ping").toBool());
        QCOMPARE(polina->cb.count("addRec"), 0);
        QCOMPARE(vera->cb.count("addRec"), 0);

        struct Case
        {
            double add;
            int recs;
        };
        for (const Case& c : {Case{2, 4}, Case{-1, 3}, Case{-10, 0}, Case{1e300, 1000000000}}) {
            const int before = vera->cb.count("addRec");
            const QJsonObject answer = standin.control("addRec", {{"user", demo::vera.id}, {"add", c.add}});
            QVERIFY2(answer.value("ok").toBool(), qPrintable(QString::number(c.add)));
            QCOMPARE(answer.value("recs").toInt(), c.recs);
            QVERIFY(vera->waitFor("addRec", before + 1));
            QCOMPARE(vera->cb.last("addRec"), QVariantList{c.recs});
        }
        QCOMPARE(vera->call("appendRec", {true, demo::polina.id}).toInt(), 100 + 1000000000 - 1);
        // An offline user's count changes all the same; a name that is nobody's is refused.
        const QJsonObject offline = standin.control("addRec", {{"user", demo::boris.id}, {"add", 1}});
        QVERIFY(offline.value("ok").toBool());
        QCOMPARE(offline.value("recs").toInt(), 4);
        QVERIFY(offline.value("calls").toArray().isEmpty());
        QVERIFY(!standin.control("addRec", {{"user", "nobody"}, {"add", 1}}).value("ok").toBool());
    }

    // A reset forgets who rated whom today.
    void resetForgetsTheRatings()
    {
        for (int round = 0; round < 2; ++round) {
            QVERIFY(standin.reset());
            auto vera = login(demo::vera.session);
            auto dasha = login(demo::dasha.session);
            QVERIFY(vera && dasha);
            QCOMPARE(vera->call("appendRec", {true, demo::dasha.id}).toInt(), 101);
        }
    }

    // In demo mode a demo user nobody speaks for praises a connected member by the usual
    // rules: an ordinary step, his own recommendations spent.
    void demoUsersPraise()
    {
        StandinProcess demoWorld;
        QVERIFY2(demoWorld.start({"--demo"}), qPrintable(demoWorld.errorString()));
        auto vera = std::make_unique<RawClient>(demoWorld.caFile());
        QVERIFY(vera->openChat(demoWorld.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::vera.session));
        QVERIFY(vera->waitFor("appendRec", 1, 120000));
        const QVariantList praise = vera->cb.last("appendRec");
        QCOMPARE(praise.size(), 3);
        const int delta = praise.value(0).toInt();
        QVERIFY2(delta == 1 || delta == 10, qPrintable(QString::number(delta))); // 10: the queen or the king
        QCOMPARE(praise.value(1).toInt(), 65 + delta);
        const QString giver = praise.value(2).toString();
        QVERIFY(giver != demo::vera.id && giver.size() == 32);
        vera.reset();
        QVERIFY(demoWorld.stop());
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
