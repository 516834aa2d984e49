// PRO for coins (the thresholds, the local extension and its taking back on a refusal, the
// one-day purchase's reload of the own record), the server's coin and PRO callbacks, the
// not-enough-coins prompt over other popups, and the sale promotion once per run.

#include "unit/payment/paymentfixture.h"

#include "utils/timeutils.h"

#include <QtTest>

// Follows a PRO purchase from the click to the server's answer, along with the pushes and prompts
// around it. buy() compares the price with the own coins; if they suffice, it moves the PRO end
// locally, sends "enable_pro" with the session id and the number of days, and closes the popup.
// The tests then play the server, through onResult or onError of the recorded call or through
// PaymentCallbacks. cleanup() stops the fixture unconditionally, so each test has to start it,
// with the coins it needs.
class TestPaymentPro : public QObject
{
    Q_OBJECT
    PaymentFixture f;
    // Milliseconds in a day. As a 32-bit int, thirty of them (2,592,000,000) would overflow.
    static constexpr double kDay = 86400000.0;

    // Gives null when the popup now on top is of another kind or there is none.
    PopUpAboutPro* openPro()
    {
        SharedPopups::aboutPro();
        return qobject_cast<PopUpAboutPro*>(f.zt->popuper->currentPopup());
    }
    double now() const { return double(TimeUtils::serverTime()); }

private slots:
    void cleanup() { f.stop(); }

    void thresholds_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("money");
        QTest::addColumn<int>("sentDays"); // 0: nothing sent
        // Terms 0, 1 and 2 stand for 1, 30 and 365 days. Each price is tried with one coin too few
        // and with the exact sum, so having just the price is enough.
        QTest::newRow("day short") << 0 << 39999 << 0;
        QTest::newRow("day exact") << 0 << 40000 << 1;
        QTest::newRow("month short") << 1 << 399999 << 0;
        QTest::newRow("month exact") << 1 << 400000 << 30;
        QTest::newRow("year short") << 2 << 2499999 << 0;
        QTest::newRow("year exact") << 2 << 2500000 << 365;
    }
    void thresholds()
    {
        QFETCH(int, term);
        QFETCH(int, money);
        QFETCH(int, sentDays);
        f.start("ap", money);
        PopUpAboutPro* pro = openPro();
        QVERIFY(pro);
        pro->buy(term);
        const auto sent = f.chat->callsNamed("enable_pro");
        if (sentDays == 0) {
            QVERIFY(sent.isEmpty());
            QCOMPARE(f.popupText(), QString("no coins"));
            f.zt->popuper->hide();
            QCOMPARE(f.zt->popuper->currentPopup(), pro); // the PRO popup stays beneath
            // A refused click leaves no local extension behind.
            QCOMPARE(f.me->pro_expires(), 0.0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().args, (QVariantList{"sess-1", sentDays}));
        QVERIFY(!f.zt->popuper->currentPopup()); // closed at the click, before the answer
        // PRO is already on although the server has not answered: the extension is local.
        QVERIFY(f.me->isPro());
    }

    // The local end: from a running PRO's end, else from now.
    void extension_data()
    {
        QTest::addColumn<double>("endFromNow"); // days; 0: never had PRO
        QTest::addColumn<double>("expectedFromNow");
        // A running PRO is added to, 10 + 30 = 40 days. One that has ended counts from now, so -3
        // gives 30 and not 27.
        QTest::newRow("10 days left") << 10.0 << 40.0;
        QTest::newRow("ended 3 days ago") << -3.0 << 30.0;
        QTest::newRow("never") << 0.0 << 30.0;
    }
    void extension()
    {
        QFETCH(double, endFromNow);
        QFETCH(double, expectedFromNow);
        f.start("ap", 500000);
        const double t = now();
        // Zero has to stay a plain 0, which means no PRO at all; t + 0 days would be a PRO ending
        // at this moment.
        f.me->setPro_expires(endFromNow == 0 ? 0 : t + endFromNow * kDay);
        openPro()->buy(1);
        QCOMPARE(f.me->pro_expires(), t + expectedFromNow * kDay);
    }

    // An answer of 0 takes the local extension back and prompts; unless the server's
    // callback set the end meanwhile.
    void refusalRestores()
    {
        f.start("ap", 500000);
        const double before = now() + 2 * kDay;
        f.me->setPro_expires(before);
        f.me->setIsPro(true);
        openPro()->buy(1);
        QCOMPARE(f.me->pro_expires(), before + 30 * kDay);
        // The old end comes back rather than 0, and since it is still two days away, PRO stays on.
        f.chat->callsNamed("enable_pro").first().onResult(0);
        QCOMPARE(f.me->pro_expires(), before);
        QVERIFY(f.me->isPro());
        QCOMPARE(f.popupText(), QString("no coins"));
        f.zt->popuper->hideAll();

        // Without clearing, first() below would pick the call of the first purchase again.
        f.chat->calls.clear();
        openPro()->buy(1);
        PaymentCallbacks callbacks;
        // The server's end is a day later than the local one (31 days against 30), so the last
        // check can tell it from both the local end and the old one.
        callbacks.onEnablePro(before + 31 * kDay, 400000);
        f.chat->callsNamed("enable_pro").first().onResult(0);
        QCOMPARE(f.me->pro_expires(), before + 31 * kDay);
    }

    // A call that cannot be sent buys nothing either.
    void unsentCallRestores()
    {
        f.start("ap", 500000);
        openPro()->buy(0);
        // The end was 0 before the click, so it returns to 0 and PRO goes off. The prompt differs
        // from that of an answer of 0, which says "no coins".
        f.chat->callsNamed("enable_pro").first().onError(QVariantMap{{"code", "NetConnection.Call.Failed"}});
        QCOMPARE(f.me->pro_expires(), 0.0);
        QVERIFY(!f.me->isPro());
        QCOMPARE(f.popupText(), QString("PRO off"));
    }

    // Only the one-day purchase has the own record read anew.
    void dayPurchaseUncaches_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("uncached");
        QTest::newRow("day") << 0 << 1;
        QTest::newRow("month") << 1 << 0;
        QTest::newRow("year") << 2 << 0;
    }
    void dayPurchaseUncaches()
    {
        QFETCH(int, term);
        // Enough for the dearest term, 2,500,000, so one sum serves all three rows.
        f.start("ap", 3000000);
        openPro()->buy(term);
        f.chat->callsNamed("enable_pro").first().onResult(1);
        // QTEST compares values of one type, so the size is cast to the int of the column.
        QTEST(int(f.directory->callsNamed("uncacheUser").size()), "uncached");
        QVERIFY(!f.zt->popuper->currentPopup());
    }

    void onEnablePro()
    {
        f.start("ap");
        PaymentCallbacks callbacks;
        f.me->setPro_expires(now() + kDay);
        // An end of 0 means PRO is off: the end is wiped and the text shown, and nothing is
        // counted as spent although a sum is passed.
        callbacks.onEnablePro(0, 400000);
        QCOMPARE(f.me->pro_expires(), 0.0);
        QCOMPARE(f.popupText(), QString("PRO off"));
        QVERIFY(f.spent.isEmpty());
        // The prompt is closed so that the last check proves the success shows none.
        f.zt->popuper->hideAll();
        const double end = now() + 30 * kDay;
        callbacks.onEnablePro(end, 400000);
        QCOMPARE(f.me->pro_expires(), end);
        QCOMPARE(f.spent, (QList<QPair<QString, double>>{{"pro_enable", 400000.0}}));
        QVERIFY(!f.zt->popuper->currentPopup());
    }

    void moneyBought()
    {
        f.start("ap");
        // start() sets this to true; it has to be false here for the push to have something to
        // change.
        f.me->setFirstPurchase(false);
        QVERIFY(f.serverCall("money_bought", {1500000}));
        QCOMPARE(f.popupText(), QString("bought 1,500,000"));
        QVERIFY(f.me->firstPurchase());
        QVERIFY(f.serverCall("onBuySecureCoins", {1, "x"}));
    }

    void timeLeftNamesTheLargestUnit()
    {
        f.start("ap");
        f.me->setPro_expires(now() + 2 * kDay + 5 * 3600000.0);
        QCOMPARE(PopUpAboutPro::getProExpirationText(), QString("in 2 days"));
        // The extra second keeps the time left above three whole hours while the test runs.
        f.me->setPro_expires(now() + 3 * 3600000.0 + 1000);
        QCOMPARE(PopUpAboutPro::getProExpirationText(), QString("in 3 hours"));
    }

    // The prompt parks the popup beneath it; its button opens the shop over that popup.
    void noMoneyOverAPopup()
    {
        f.start("ap");
        PopUpAboutPro* pro = openPro();
        SharedPopups::noMoney();
        auto* prompt = qobject_cast<PopUpNoMoney*>(f.zt->popuper->currentPopup());
        QVERIFY(prompt);
        QCOMPARE(prompt->descr, QString("no coins"));
        prompt->goShop();
        QVERIFY(qobject_cast<ZTPopupMainShop*>(f.zt->popuper->currentPopup()));
        // The shop took the prompt's place, so hiding it leads straight back to the PRO popup.
        f.zt->popuper->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), pro);

        SharedPopups::noMoney("For the letter");
        QCOMPARE(f.popupText(), QString("For the letter"));
        // With a guest's id the same button leads to the log-in prompt instead of the shop.
        f.me->setId("g3");
        qobject_cast<PopUpNoMoney*>(f.zt->popuper->currentPopup())->goShop();
        QCOMPARE(f.popupText(), QString("PopUpNeedAuth"));
    }

    // Once per run, for a member: a guest's log-in shows none, a member's next one does, a
    // second log-in (a reconnect) none again.
    void promoOncePerRun()
    {
        f.start("ap");
        f.me->setId(QString());
        ServerState::instance()->setDoubleCoins(true);
        int promos = 0;
        // The connection ends with scope, which is declared after promos and so destroyed first;
        // the lambda cannot touch a counter that is gone.
        QObject scope;
        connect(f.zt->popuper, &ZTPopuper::currentPopupChanged, &scope, [&] {
            if (qobject_cast<PopUpSalePromo*>(f.zt->popuper->currentPopup()))
                ++promos;
        });
        QVERIFY(f.serverCall("logIn", {QVariantMap{{"id", "g5"}, {"sessionId", ""}}, QVariant(), false, "c"}));
        QCOMPARE(promos, 0);
        const QVariantMap member{{"id", f.uid(1)}, {"nick", "Me"}, {"sessionId", "s-9"}};
        QVERIFY(f.serverCall("logIn", {member, QVariant(), false, "c"}));
        QCOMPARE(promos, 1);
        auto* promo = qobject_cast<PopUpSalePromo*>(f.zt->popuper->currentPopup());
        QVERIFY(promo && promo->doubleCoins());
        promo->goShop();
        QVERIFY(qobject_cast<ZTPopupMainShop*>(f.zt->popuper->currentPopup()));
        // The promotion and the shop are closed first, so a second promotion would be free to show
        // and be counted.
        f.zt->popuper->hideAll();
        QVERIFY(f.serverCall("logIn", {member, QVariant(), false, "c"}));
        QCOMPARE(promos, 1);
    }

    void noEventNoPromo()
    {
        // The same log-in of a member, but with no double coins set, so there is nothing to
        // promote.
        f.start("ap");
        int promos = 0;
        QObject scope;
        connect(f.zt->popuper, &ZTPopuper::currentPopupChanged, &scope, [&] {
            if (qobject_cast<PopUpSalePromo*>(f.zt->popuper->currentPopup()))
                ++promos;
        });
        QVERIFY(f.serverCall("logIn", {QVariantMap{{"id", f.uid(1)}, {"sessionId", "s-9"}}, QVariant(), false, "c"}));
        QCOMPARE(promos, 0);
    }
};

QTEST_MAIN(TestPaymentPro)
#include "test_payment_pro.moc"
