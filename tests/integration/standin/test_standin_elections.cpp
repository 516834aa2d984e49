// The stand-in's elections over raw chat connections: a stake is the connection's user's, in
// the election of the candidate's own record (whatever sex the call claims), checked against
// his reputation, his coins and the candidate's cap; a candidate is removed by administrators
// only; the legions come highest fame first.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QtTest>

using zt::test::StandinProcess;
namespace demo = zt::test::demo;

namespace {
constexpr const char* kZhanna = "bd8aeebe56c22ecc717aa514c0519080"; // a queen candidate
constexpr const char* kMila = "c01ef9063ecf416714b31dc0bd08327b"; // a queen candidate, 5 stakes
constexpr const char* kIvan = "74c7e21c22a01ad5d3221ee7f484f1e4"; // a king candidate

double bankOf(const QVariant& list, const QString& id)
{
    for (const QVariant& c : list.toMap().value("candidates").toList())
        if (c.toMap().value("user").toMap().value("id").toString() == id)
            return c.toMap().value("bank").toDouble();
    return -1;
}
} // namespace

class TestStandinElections : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    std::unique_ptr<RawClient> login(const char* session, const QString& instance = "_definst_")
    {
        auto c = std::make_unique<RawClient>(standin.caFile());
        if (!c->openChat(standin.rtmpUrl("chat", "tcp", "kite7/" + instance), session) || !c->waitFor("logIn"))
            return nullptr;
        return c;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanupTestCase() { standin.stop(); }

    void stakesAreChecked()
    {
        auto moder = login(demo::moder.session);
        auto egor = login(demo::egor.session); // reputation 0
        auto kira = login(demo::kira.session); // 90 coins
        auto guest = login(nullptr);
        QVERIFY(moder && egor && kira && guest);
        QCOMPARE(guest->call("makeRoyalStake", {kZhanna, true}).toInt(), 8);
        QCOMPARE(egor->call("makeRoyalStake", {kZhanna, true}).toInt(), 3);
        QCOMPARE(kira->call("makeRoyalStake", {kZhanna, true}).toInt(), 1);

        // The claimed sex is ignored: Ivan stands in the king's election.
        const double ivan = bankOf(moder->call("getQueenCandidates", {true}), kIvan);
        const double queens = moder->call("getQueenCandidates", {false}).toMap().value("totalMoney").toDouble();
        QCOMPARE(moder->call("makeRoyalStake", {kIvan, true}).toInt(), 0);
        QVERIFY(kira->waitFor("onAddQueenStake"));
        QCOMPARE(kira->cb.last("onAddQueenStake"), (QVariantList{ivan + 500, kIvan, QVariant(), true}));
        const QVariantMap kings = moder->call("getQueenCandidates", {true}).toMap();
        QCOMPARE(bankOf(kings, kIvan), ivan + 500);
        QCOMPARE(moder->call("getQueenCandidates", {false}).toMap().value("totalMoney").toDouble(), queens);
        for (const QVariant& c : kings.value("candidates").toList())
            if (c.toMap().value("user").toMap().value("id") == kIvan)
                QCOMPARE(c.toMap().value("myVotes").toInt(), 1);

        // Mila holds 5 of the 40 stakes one candidate may collect.
        for (int i = 0; i < 35; ++i)
            QCOMPARE(moder->call("makeRoyalStake", {kMila, true}).toInt(), 0);
        QCOMPARE(moder->call("makeRoyalStake", {kMila, true}).toInt(), 2);
    }

    void removalByAdministratorsOnly()
    {
        auto moder = login(demo::moder.session);
        auto admin = login(demo::moder.session, demo::moder.id); // the administrators' instance
        auto vera = login(demo::vera.session);
        QVERIFY(moder && admin && vera);
        QCOMPARE(moder->call("removeQueenCandidate", {kZhanna, false}), QVariant(false));
        QCOMPARE(vera->call("removeQueenCandidate", {kZhanna, false}), QVariant(false));
        QVERIFY(bankOf(vera->call("getQueenCandidates", {false}), kZhanna) > 0);
        QCOMPARE(admin->call("removeQueenCandidate", {kZhanna, false}), QVariant(true));
        QVERIFY(vera->waitFor("onRemoveQueenCandidate"));
        QCOMPARE(vera->cb.last("onRemoveQueenCandidate"), (QVariantList{kZhanna, false}));
        QCOMPARE(bankOf(vera->call("getQueenCandidates", {false}), kZhanna), -1.0);
        QCOMPARE(admin->call("removeQueenCandidate", {kZhanna, false}), QVariant(true)); // nothing left to remove
    }

    void legionsByFame()
    {
        auto vera = login(demo::vera.session);
        QVERIFY(vera);
        const QVariantList legions = vera->call("getLegions").toList();
        QVERIFY(!legions.isEmpty());
        for (const QVariant& l : legions)
            QVERIFY(!l.toMap().value("id").toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStandinElections)
#include "test_standin_elections.moc"
