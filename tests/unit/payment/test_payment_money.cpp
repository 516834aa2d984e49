// The counted words of coins, votes and roubles in both languages, the coin change's text
// and colour, and the balance tab following the own coins.

#include "unit/payment/paymentfixture.h"

#include <QtTest>

// Checks how amounts of money become words, signed numbers and colours, and how the balance label
// follows the own coins. The word and colour tests call the code directly and need no client:
// words() picks a static function by its name, so one body serves every row of the table.
// balanceTab() is the one test that starts the fixture, and it stops the fixture itself.
class TestPaymentMoney : public QObject
{
    Q_OBJECT
    PaymentFixture f;

private slots:
    // The locale chain is global and words() changes it for each row, so it is reset after every
    // test.
    void cleanup() { Str::reset(); }

    void words_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        for (int n : {1, 21, 101})
            QTest::addRow("ru %d one", n) << "ru"
                                          << "getMoneyStr" << n << "монету";
        for (int n : {2, 3, 4, 22})
            QTest::addRow("ru %d few", n) << "ru"
                                          << "getMoneyStr" << n << "монеты";
        // The last digit alone does not decide: 21 and 101 go with 1, and 22 goes with 2, but 11,
        // 12, 14 and 111 take the third form.
        for (int n : {5, 11, 12, 14, 19, 20, 25, 111})
            QTest::addRow("ru %d many", n) << "ru"
                                           << "getMoneyStr" << n << "монет";
        QTest::newRow("en 1") << "en"
                              << "getMoneyStr" << 1 << "coin";
        // English looks at the whole number, so 21 is plural here although Russian puts it with 1.
        // Zero is plural too.
        for (int n : {0, 2, 21})
            QTest::addRow("en %d", n) << "en"
                                      << "getMoneyStr" << n << "coins";
        QTest::newRow("dative ru 1") << "ru"
                                     << "getMoneyStrDative" << 1 << "монете";
        // The number stays ungrouped, unlike the tab's label, which shows 1200 as "1,200".
        QTest::newRow("full ru 1000 ungrouped") << "ru"
                                                << "getMoneyStrFull" << 1000 << "1000 монет";
        QTest::newRow("full en 1000 ungrouped") << "en"
                                                << "getMoneyStrFull" << 1000 << "1000 coins";
        // This form uses the nominative "монета", where getMoneyStr gives the accusative "монету"
        // for the same 1.
        QTest::newRow("full2 ru 1") << "ru"
                                    << "getMoneyStrFull2" << 1 << "1 монета";
        QTest::newRow("votes ru 3") << "ru"
                                    << "getVotesStrFull" << 3 << "3 голоса";
        QTest::newRow("votes en 1") << "en"
                                    << "getVotesStrFull" << 1 << "1 vote";
        QTest::newRow("rubles ru 5") << "ru"
                                     << "getRubleMoneyStrFull" << 5 << "5 рублей";
        QTest::newRow("rubles en 1") << "en"
                                     << "getRubleMoneyStrFull" << 1 << "1 RUB";
        QTest::newRow("rubles en 2") << "en"
                                     << "getRubleMoneyStrFull" << 2 << "2 RUB";
        // A locale with a region has to follow the same rule as its bare language.
        QTest::newRow("en_GB is English") << "en_GB"
                                          << "getMoneyStr" << 5 << "coins";
        QTest::newRow("ru_RU is Russian") << "ru_RU"
                                          << "getMoneyStr" << 5 << "монет";
    }
    void words()
    {
        QFETCH(QString, locale);
        QFETCH(QString, function);
        QFETCH(int, n);
        Str::setLocaleChain({locale});
        // The name is checked before the call because value() gives a null pointer for an unknown
        // key, and calling that would crash the run.
        static const QHash<QString, QString (*)(int)> table{
            {"getMoneyStr", &ZTMoney::getMoneyStr},         {"getMoneyStrDative", &ZTMoney::getMoneyStrDative},
            {"getMoneyStrFull", &ZTMoney::getMoneyStrFull}, {"getMoneyStrFull2", &ZTMoney::getMoneyStrFull2},
            {"getVotesStrFull", &ZTMoney::getVotesStrFull}, {"getRubleMoneyStrFull", &ZTMoney::getRubleMoneyStrFull}};
        QVERIFY(table.contains(function));
        const QString out = table.value(function)(n);
        QTEST(out, "expected");
    }

    void delta_data()
    {
        QTest::addColumn<int>("money");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("color");
        QTest::newRow("zero") << 0 << "0" << 0x000000u;
        // Only a gain gets a sign added; the minus of a loss comes with the number itself, and
        // zero has none.
        QTest::newRow("gain") << 15 << "+15" << 0x336600u;
        QTest::newRow("loss") << -15 << "-15" << 0xCC0000u;
    }
    void delta()
    {
        QFETCH(int, money);
        MoneyDelta d;
        d.setMoney(money);
        QTEST(d.text(), "text");
        QFETCH(uint, color);
        // QColor takes an opaque colour from a QRgb whatever its alpha bits, so the plain
        // six-digit values in the table are enough.
        QCOMPARE(d.color(), QColor(QRgb(color)));
    }

    // The tab shows the own coins as the server sets them; a click opens the shop.
    void balanceTab()
    {
        f.start("ap", 1200);
        ZTMoney tab;
        QSignalSpy changed(&tab, &ZTMoney::labelChanged);
        QCOMPARE(tab.label(), QString("1,200"));
        QCOMPARE(tab.textColor(), 0xB33F00u);
        QVERIFY(f.serverCall("updateMoney", {5000}));
        // The push changes the own user's coins and the tab picks that up without being told by
        // the test. One change has to give exactly one signal.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(tab.label(), QString("5,000"));
        tab.click();
        QVERIFY(qobject_cast<ZTPopupMainShop*>(f.zt->popuper->currentPopup()));
        // Stopped here because cleanup() only resets the texts.
        f.stop();
    }
};

QTEST_MAIN(TestPaymentMoney)
#include "test_payment_money.moc"
