// The stand-in's coins and PRO: the payment page credits by its own table and only for a
// session's user, "enable_pro" charges only the connection's user for the terms on offer,
// "getShortId" answers only for users it knows.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QUrlQuery>
#include <QtTest>

// The payment users of the demo world.
namespace zt::test::demo {
inline constexpr DemoUser nora{"5b0c1e8e2f6a4d3c9b7a1e0f2d4c6b8a", "demo-session-nora", "Nora"}; // never bought, 420000 coins
inline constexpr DemoUser oleg{"9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a", "demo-session-oleg", "Oleg"}; // 450000 coins
} // namespace zt::test::demo

using zt::test::StandinProcess;
namespace demo = zt::test::demo;

class TestStandinPayments : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    // Gives a connection whose "logIn" push has already arrived, so its arguments can be read at
    // once. A failure gives null, which the caller must check before use. A null session makes a
    // guest.
    std::unique_ptr<RawClient> login(const char* session)
    {
        auto c = std::make_unique<RawClient>(standin.caFile());
        if (!c->openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), session) || !c->waitFor("logIn"))
            return nullptr;
        return c;
    }
    // An empty `sid` or `to` leaves the field out of the form instead of sending it blank; without
    // `to` the purchase is for the payer.
    StandinProcess::HttpResult pay(const QString& sid, const QString& item, const QString& to = {})
    {
        QUrlQuery q;
        if (!sid.isEmpty())
            q.addQueryItem("sid", sid);
        q.addQueryItem("item", item);
        if (!to.isEmpty())
            q.addQueryItem("toUserid", to);
        return standin.httpPost("site/payments/coins", q.toString(QUrl::FullyEncoded).toUtf8(),
                                "application/x-www-form-urlencoded");
    }
    // Reads the newest "updateMoney" push, so wait for that push first: with none recorded this
    // gives 0, not the balance.
    static qint64 money(RawClient& c) { return c.cb.last("updateMoney").value(0).toLongLong(); }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    // Runs before every data row too; otherwise the first row would use up Nora's first purchase
    // for the rows after it.
    void init() { QVERIFY(standin.reset()); }
    void cleanupTestCase() { standin.stop(); }

    // What a payment credits: the page's table, doubled on the first purchase for oneself and
    // during the event; a first purchase for somebody else is not doubled.
    void credits_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("forOther");
        QTest::addColumn<qint64>("credited");
        // Item i4 is worth 150000, so a doubled purchase credits 300000. The last row shows that
        // the event doubles a gift, which a first purchase does not.
        QTest::newRow("first, for oneself") << false << false << qint64(300000);
        QTest::newRow("first, for another") << false << true << qint64(150000);
        QTest::newRow("event, for another") << true << true << qint64(300000);
    }
    void credits()
    {
        QFETCH(bool, event);
        QFETCH(bool, forOther);
        QFETCH(qint64, credited);
        QVERIFY(standin.control("doubleEvents", {{"coins", event}}).value("ok").toBool());
        auto nora = login(demo::nora.session);
        // Vera is connected in every row, because a gift's balance push goes to her own
        // connection.
        auto vera = login(demo::vera.session);
        QVERIFY(nora && vera);
        // Despite its name the flag is false while the first purchase is still to come, and turns
        // true after it.
        QCOMPARE(nora->cb.last("logIn").value(0).toMap().value("firstPurchase").toBool(), false);
        // 1003 is Vera's short id, the one shortIds() gets for her.
        QCOMPARE(pay(demo::nora.session, "i4", forOther ? "1003" : "").status, 200);
        // The payer is told the credited amount even when the coins go to somebody else.
        QVERIFY(nora->waitFor("money_bought"));
        QCOMPARE(nora->cb.last("money_bought").value(0).toLongLong(), credited);
        QVERIFY(nora->waitFor("closePWWindow"));
        RawClient& credited_ = forOther ? *vera : *nora;
        QVERIFY(credited_.waitFor("updateMoney"));
        // For oneself 420000 + 300000 = 720000; for Vera 800 + 150000 = 150800, or 301800 - 1000 =
        // 300800 during the event.
        QCOMPARE(money(credited_), (forOther ? 800 : 420000) + credited);
        // The bonus was the first purchase's: the next log-in says so.
        auto again = login(demo::nora.session);
        QVERIFY(again);
        // Checked in the gift rows as well: a purchase for another also counts as the first one.
        QCOMPARE(again->cb.last("logIn").value(0).toMap().value("firstPurchase").toBool(), true);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("sid");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::newRow("no session") << ""
                                    << "i4"
                                    << "" << 401;
        QTest::newRow("unknown session") << "nope"
                                         << "i4"
                                         << "" << 401;
        QTest::newRow("unknown item") << QString(demo::nora.session) << "i99"
                                      << "" << 404;
        QTest::newRow("unknown recipient") << QString(demo::nora.session) << "i4"
                                           << "99999" << 404;
    }
    void refusals()
    {
        QFETCH(QString, sid);
        QFETCH(QString, item);
        QFETCH(QString, to);
        // Nora is connected even in the rows without a valid session, so that a wrong credit would
        // be seen.
        auto nora = login(demo::nora.session);
        QVERIFY(nora);
        QTEST(pay(sid, item, to).status, "status");
        // The barrier comes before the check for absence; without it the check could pass merely
        // because a push was still on its way.
        QVERIFY(zt::test::barrier(&nora->conn));
        QVERIFY(nora->cb.last("money_bought").isEmpty());
    }

    // Terms on offer, for the connection's own user: a running PRO goes on from its end.
    void enablePro()
    {
        auto oleg = login(demo::oleg.session);
        QVERIFY(oleg);
        // Neither a term that is not on offer nor a string that only starts with a number may
        // pass. The balance checked below also shows that these calls cost nothing.
        for (const QVariant& days : {QVariant(7), QVariant(0), QVariant(-30), QVariant("30x")})
            QCOMPARE(oleg->call("enable_pro", {"ignored", days}).toInt(), 0);
        QCOMPARE(oleg->call("enable_pro", {"ignored", 30}).toInt(), 1);
        QVERIFY(oleg->waitFor("onEnablePro"));
        const QVariantList first = oleg->cb.last("onEnablePro");
        QCOMPARE(first.value(1).toLongLong(), 400000);
        QVERIFY(oleg->waitFor("updateMoney"));
        // The 30 days cost 400000, so 450000 leaves 50000.
        QCOMPARE(money(*oleg), 50000);
        QCOMPARE(oleg->call("enable_pro", {"ignored", 1}).toInt(), 1);
        // Waits for the second push; the one from the first purchase would satisfy a plain wait.
        QVERIFY(oleg->waitFor("onEnablePro", 2));
        // The end is in milliseconds, and one more day adds 24 * 3600 * 1000 = 86400000 to the old
        // end, whatever the time of the call.
        QCOMPARE(oleg->cb.last("onEnablePro").value(0).toLongLong(), first.value(0).toLongLong() + 86400000);
        QCOMPARE(oleg->call("enable_pro", {"ignored", 30}).toInt(), 0); // 10000 left
        auto guest = login(nullptr);
        QVERIFY(guest);
        // One day is a term Oleg could just buy, so it is the missing user that makes this fail.
        QCOMPARE(guest->call("enable_pro", {"", 1}).toInt(), 0);
    }

    void shortIds()
    {
        auto nora = login(demo::nora.session);
        QVERIFY(nora);
        QCOMPARE(nora->call("getShortId", {demo::vera.id}).toLongLong(), 1003);
        // An id nobody has is answered with 0, not with an error.
        QCOMPARE(nora->call("getShortId", {"ffffffffffffffffffffffffffffffff"}).toLongLong(), 0);
    }
};

QTEST_MAIN(TestStandinPayments)
#include "test_standin_payments.moc"
