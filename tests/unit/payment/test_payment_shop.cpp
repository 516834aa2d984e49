// The coin shop: the mode-by-tile table of prices and amounts, the " x 2" of the double-coins
// event and of the first purchase, the hand-over of a purchase to each mode's bridge, the
// opening steps (service id, short id, local currency, view report) and who may open it.

#include "unit/payment/paymentfixture.h"

#include <QtTest>

using Args = QVariantList;

// One fixture member serves every row: a test starts it in the mode it needs, sets items, flags or
// instance id, opens the shop through it, then reads the tiles, the recorded portal calls or the
// current popup. The setup comes before the opening because the checks follow at once, with no
// event loop in between. Qt Test pairs each slot with the data function of the same name plus
// "_data".
class TestPaymentShop : public QObject
{
    Q_OBJECT
    PaymentFixture f;

    // The two titles differ on purpose: "50 000 coins" carries an amount, "Big pack" none. The
    // list is installed in every mode of tiles() and buyCoins(), yet just the "gp" rows expect it
    // to show, with two tiles instead of four or eight.
    QVariantList storeItems()
    {
        return {QVariantMap{{"id", "coins50"}, {"title", "50 000 coins"}, {"price", "$0.99"}},
                QVariantMap{{"id", "coinsBig"}, {"title", "Big pack"}, {"price", "$4.99"}}};
    }

private slots:
    // Qt Test runs this after every data row, also when a failed check left the test early, so the
    // next f.start() meets a stopped fixture.
    void cleanup() { f.stop(); }

    // Tile texts by mode (the own shop, after a first purchase, no event).
    void tiles_data()
    {
        // The columns are filled in this order by the << chains below, so a new column has to be
        // added at the same place in every row.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("coins");
        QTest::addColumn<int>("tiles");
        // The tile number counts from zero: 0 and 7 are the two ends of the eight-tile table.
        QTest::newRow("ap first") << "ap"
                                  << "en" << 0 << "$1.99"
                                  << "10,000" << 8;
        QTest::newRow("ap last") << "ap"
                                 << "en" << 7 << "$999.99"
                                 << "70,000,000" << 8;
        QTest::newRow("ap ru grouping") << "ap"
                                        << "ru" << 0 << "$1.99" << QString("10\u00a0000") << 8;
        QTest::newRow("ba") << "ba"
                            << "en" << 1 << "$9.99"
                            << "150,000" << 8;
        // From here on amounts are grouped with a plain space although the locale is "en", unlike
        // the comma of "ap" and "ba".
        QTest::newRow("vk") << "vk"
                            << "en" << 0 << "10 votes"
                            << "3 000" << 4;
        QTest::newRow("mm") << "mm"
                            << "en" << 1 << "450 rub."
                            << "50 000" << 4;
        QTest::newRow("kd") << "kd"
                            << "en" << 3 << "2000 kd"
                            << "1 100 000" << 4;
        QTest::newRow("mb") << "mb"
                            << "en" << 2 << "25 units"
                            << "150 000" << 4;
        QTest::newRow("fs") << "fs"
                            << "en" << 0 << "5 FM"
                            << "3 000" << 4;
        // This slot sets no page to answer the currency question, so the built-in Credits prices
        // must stay.
        QTest::newRow("fb default 1") << "fb"
                                      << "en" << 0 << "40 Credits"
                                      << "24 000" << 4;
        QTest::newRow("fb default 4") << "fb"
                                      << "en" << 3 << "1300 Credits"
                                      << "1 100 000" << 4;
        // The tile count follows the store list, two items, and the price is the store's own text,
        // unchanged.
        QTest::newRow("gp store item") << "gp"
                                       << "en" << 0 << "$0.99"
                                       << "50 000" << 2;
        // A title with no number gives an empty amount, while the price is still shown.
        QTest::newRow("gp title without 0") << "gp"
                                            << "en" << 1 << "$4.99"
                                            << "" << 2;
        // A mode name with no rows of its own above still gets four tiles, with a bare price and
        // no currency.
        QTest::newRow("other mode") << "test"
                                    << "en" << 0 << "1.99"
                                    << "3 000" << 4;
    }
    void tiles()
    {
        QFETCH(QString, mode);
        QFETCH(QString, locale);
        QFETCH(int, tile);
        f.start(mode);
        f.portal.items = storeItems();
        // The bundle is registered under the one locale of the chain, so the "ru" row finds the
        // same texts and the title is "Shop" there too.
        Str::setLocaleChain({locale});
        Str::setBundle(locale, paymentTexts());
        ZTPopupMainShop* shop = f.openShop();
        QVERIFY(shop);
        // QTEST takes the expected value from the column of that name, which is why price, coins
        // and tiles are not fetched above.
        QTEST(shop->tileCount(), "tiles");
        QTEST(shop->tile(tile)->price(), "price");
        QTEST(shop->tile(tile)->coinsAmount(), "coins");
        // Looks count from one: tile 0 is "coins_01", tile 7 "coins_08". The fixed zero in the
        // pattern suits single digits, enough for eight tiles.
        QCOMPARE(shop->tile(tile)->look(), QString("coins_0%1").arg(tile + 1));
        QCOMPARE(shop->title(), QString("Shop"));
    }

    // " x 2": the event doubles for everyone, a first purchase only for oneself.
    void doubledAmounts_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("forOther");
        QTest::addColumn<bool>("hasBought");
        QTest::addColumn<bool>("doubled");
        // The rows spell out doubled = event or (own shop and nothing bought yet). In the last row
        // the bonus does not apply, since the shop is for another, so the event alone doubles.
        QTest::newRow("plain") << false << false << true << false;
        QTest::newRow("first purchase, own") << false << false << false << true;
        QTest::newRow("first purchase, for another") << false << true << false << false;
        QTest::newRow("event, own") << true << false << true << true;
        QTest::newRow("event, for another") << true << true << true << true;
        QTest::newRow("event and first purchase") << true << true << false << true;
    }
    void doubledAmounts()
    {
        QFETCH(bool, event);
        QFETCH(bool, forOther);
        QFETCH(bool, hasBought);
        f.start("ap");
        ServerState::instance()->setDoubleCoins(event);
        // The flag belongs to the buyer, not to the recipient, and is set before opening so that
        // the first tile texts already reflect it.
        f.me->setFirstPurchase(hasBought);
        // A null recipient means the own shop; with f.other the title names the recipient.
        ZTPopupMainShop* shop = f.openShop(forOther ? f.other : nullptr);
        QVERIFY(shop);
        QFETCH(bool, doubled);
        for (int i = 0; i < shop->tileCount(); ++i)
            QCOMPARE(shop->tile(i)->coinsAmount().endsWith(" x 2"), doubled);
        QCOMPARE(shop->title(), forOther ? QString("Coins for Ann") : QString("Shop"));
    }

    // A purchase made while the shop is open loses the first-purchase bonus on its tiles.
    void boughtEndsTheBonus()
    {
        f.start("ap");
        f.me->setFirstPurchase(false);
        ZTPopupMainShop* shop = f.openShop();
        QVERIFY(shop);
        QCOMPARE(shop->tile(1)->coinsAmount(), QString("150,000 x 2"));
        PaymentCallbacks callbacks;
        // 300000 is the doubled 150,000 of tile 1. The callbacks object is given no reference to
        // the shop, so the open tiles have to follow the state it changes; the shop is not
        // reopened before the next check.
        callbacks.money_bought(300000);
        QCOMPARE(shop->tile(1)->coinsAmount(), QString("150,000"));
    }

    // What each mode hands its bridge for tile 2.
    void buyCoins_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("inst");
        QTest::addColumn<bool>("forOther");
        QTest::addColumn<QString>("method");
        QTest::addColumn<Args>("args");
        // In "ap" and "ba" the second argument is a user id, "501" for oneself and "502" for the
        // other user. "ba" passes the tile's price where "ap" passes an item name.
        QTest::newRow("ap own") << "ap"
                                << "_definst_" << false << "showPaymentDialogExt" << Args{"i4", "501", 1};
        QTest::newRow("ap other") << "ap"
                                  << "_definst_" << true << "showPaymentDialogExt" << Args{"i4", "502", 1};
        QTest::newRow("ba other") << "ba"
                                  << "_definst_" << true << "showPaymentDialogExt" << Args{"$9.99", "502", 21};
        QTest::newRow("ba own") << "ba"
                                << "_definst_" << false << "showPaymentDialogExt" << Args{"$9.99", "501", 21};
        // The shop is opened for another user, yet "-1" goes out as in the "fb" and "gp" rows:
        // these modes name no recipient.
        QTest::newRow("vk other") << "vk"
                                  << "_definst_" << true << "showPaymentDialog" << Args{"i4", "-1", ""};
        QTest::newRow("fb other") << "fb"
                                  << "_definst_" << true << "showPaymentDialog" << Args{"i4", "-1", ""};
        // Here the item is the id from the store list, not the "i4" of the table modes.
        QTest::newRow("gp other") << "gp"
                                  << "_definst_" << true << "showPaymentDialog" << Args{"coinsBig", "-1", ""};
        // The service id leads the other user's 502: service 1 gives "1502", service 2 gives
        // "2502". In the own shop the service id stands alone.
        QTest::newRow("mm other") << "mm"
                                  << "_definst_" << true << "showPaymentDialog" << Args{"i4", "1502", ""};
        QTest::newRow("mm other general2") << "mm"
                                           << "general2" << true << "showPaymentDialog" << Args{"i4", "2502", ""};
        QTest::newRow("mm own") << "mm"
                                << "_definst_" << false << "showPaymentDialog" << Args{"i4", "1", ""};
        QTest::newRow("kd own general2") << "kd"
                                         << "general2" << false << "showPaymentDialog" << Args{"i4", "2", ""};
        // "s2" yields service 1 just like "_definst_"; among these rows "general2" alone yields 2.
        QTest::newRow("mb own") << "mb"
                                << "s2" << false << "showPaymentDialog" << Args{"i4", "1", ""};
        // An empty method means that no bridge call is expected; the slot then returns before it
        // reads the args column.
        QTest::newRow("vg") << "vg"
                            << "_definst_" << false << "" << Args{};
        QTest::newRow("gg") << "gg"
                            << "_definst_" << true << "" << Args{};
    }
    void buyCoins()
    {
        QFETCH(QString, mode);
        QFETCH(QString, inst);
        QFETCH(bool, forOther);
        QFETCH(QString, method);
        f.start(mode);
        // Set before opening, because the service id comes from it and goes into the purchase
        // arguments of "mm", "kd" and "mb".
        f.zt->config->setInstId(inst);
        f.portal.items = storeItems();
        ZTPopupMainShop* shop = f.openShop(forOther ? f.other : nullptr);
        QVERIFY(shop);
        QCOMPARE(shop->serviceId(), inst == "general2" ? 2 : 1);
        shop->BuyCoins(1);
        if (method.isEmpty()) {
            QVERIFY(f.portal.calls.isEmpty());
            return;
        }
        QCOMPARE(f.portal.calls.size(), 1);
        QCOMPARE(f.portal.calls.first().method, method);
        QTEST(f.portal.calls.first().args, "args");
        // Only "ba" closes the shop, before the host's dialog opens.
        const bool closes = mode == "ba";
        // Both sides are bools. popupAtCall is the popup that was current when the bridge was
        // called, so this checks the order of closing and calling, and the next line the state
        // afterwards. For "ba" the shop pointer is just compared from here on, not followed.
        QCOMPARE(f.portal.calls.first().popupAtCall == shop, !closes);
        QCOMPARE(f.zt->popuper->currentPopup() == shop, !closes);
        // Where no recipient can be named, a shop for another user is the own shop.
        if (forOther && (mode == "vk" || mode == "fb" || mode == "gp")) {
            QCOMPARE(shop->title(), QString("Shop"));
            QVERIFY(f.chat->callsNamed("getShortId").isEmpty());
            QVERIFY(!Payment::canBuyForOthers());
        }
    }

    // "mb", "kd" and "fs" for another user: no purchase until a positive short id came.
    void shortIdGatesThePurchase_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("mb") << "mb";
        QTest::newRow("kd") << "kd";
        QTest::newRow("fs") << "fs";
    }
    void shortIdGatesThePurchase()
    {
        QFETCH(QString, mode);
        f.start(mode);
        ZTPopupMainShop* shop = f.openShop(f.other);
        QVERIFY(shop);
        // The list is kept so that the same pending request can be answered twice below, first
        // with 0 and then with a real id.
        const auto asked = f.chat->callsNamed("getShortId");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().args, Args{f.other->id()});
        QVERIFY(!shop->canBuy());
        QCOMPARE(shop->blockedReason(), QString("waiting for the short id"));
        QVERIFY(!shop->tile(0)->enabled());
        shop->BuyCoins(1);
        QVERIFY(f.portal.calls.isEmpty()); // the default 1 is never sent
        // Zero is an answer but not a positive id, so the purchase stays blocked; the later 777
        // opens it on the same shop.
        asked.first().onResult(0);
        QVERIFY(!shop->canBuy());
        asked.first().onResult(777);
        QVERIFY(shop->canBuy());
        QVERIFY(shop->tile(0)->enabled());
        shop->BuyCoins(1);
        QCOMPARE(f.portal.calls.size(), 1);
        // The short id takes the recipient's place and the user id follows as third argument. The
        // outer parentheses keep the macro from splitting at the commas.
        QCOMPARE(f.portal.calls.first().args, (Args{"i4", "777", "502"}));
    }

    // Opening reports the view; "fb" asks the page for its currency and keeps the defaults
    // without an answer.
    void openingSteps()
    {
        f.start("fb");
        FakePage page;
        PageBridge::setInstance(&page);
        ZTPopupMainShop* shop = f.openShop();
        QVERIFY(shop);
        QCOMPARE(page.called, QStringList{"APP.modeAPI.toLocalCurrency"});
        QCOMPARE(f.portal.views, QStringList{"Shop"});
        QCOMPARE(shop->tile(0)->price(), QString("40 Credits"));
        // The answer is tested on a newly opened shop, since the currency is asked for at opening.
        f.zt->popuper->hideAll();

        // One amount per tile, by index: tile 0 gets 1, tile 3 gets 40.
        page.currencyAnswer = QVariantMap{{"currency", "EUR"}, {"amount", QVariantList{1, 5, 9, 40}}};
        shop = f.openShop();
        QCOMPARE(shop->tile(0)->price(), QString("1 EUR"));
        QCOMPARE(shop->tile(3)->price(), QString("40 EUR"));
        f.zt->popuper->hideAll();
        // The page is a local object, so the bridge lets go of it before the slot returns.
        PageBridge::setInstance(nullptr);
    }

    // A guest gets the log-in and the fragment; without billing nothing opens.
    void whoMayOpen()
    {
        f.start("ap");
        QStringList fragments;
        AppHooks::get().setFragment = [&](const QString& fr) { fragments << fr; };
        // The user is still logged in here, so the refusal is due to billing alone. No popup
        // appears, and the single fragment counted below shows that this attempt set none.
        f.zt->config->setIsBillingSupported(false);
        QVERIFY(!f.openShop());
        QVERIFY(!f.zt->popuper->currentPopup());
        f.me->setId("g7");
        // Billing is switched back on, otherwise its refusal would hide the one for the guest.
        f.zt->config->setIsBillingSupported(true);
        QVERIFY(!f.openShop());
        QCOMPARE(fragments, QStringList{"shop"});
        QCOMPARE(f.popupText(), QString("PopUpNeedAuth"));
    }
};

QTEST_MAIN(TestPaymentShop)
#include "test_payment_shop.moc"
