// The payment views as the client shows them, each photographed once it shows what it must:
// its texts and a loaded picture in every box.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "payment/payment.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Each test gets a fresh client with the same user, Nora, from init, and builds its own view: a
// lone QML item, or a popup layer on which SharedPopups opens the real popup. Texts and pictures
// are then polled until they are right, and only after that is the shot taken. cleanup checks the
// QML warnings and takes the view down before the client.
class TestPaymentScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Made by the tests and not by init, because they need different views; it is null until then,
    // and cleanup allows for that.
    std::unique_ptr<QmlFixture> fx;

    // Gives the view up to 3 seconds to create the item. The result can be null, so tests check it
    // before they use an item further.
    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    QString text(const QString& name) const { return itemText(item(name)); }
    // Every picture of that name has loaded, and there are that many.
    void expectPictures(const QString& name, int expected)
    {
        // Both halves are needed: the pictures that exist may all be loaded while some tiles are
        // still missing. picturesReady fills in the count.
        int count = 0;
        QTRY_VERIFY_WITH_TIMEOUT(picturesReady(fx->root(), name, &count, false) && count == expected, 5000);
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    void layer()
    {
        // Has to come before a popup is opened, since this is the layer the popup is drawn on.
        fx = QmlFixture::popupLayer(900, 640);
        QVERIFY(fx);
    }

private slots:
    void init()
    {
        // The client is set up in order: options first, then the texts, then the client itself.
        // The tests compare the screen with Str::getBase, so the texts must be there.
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        // Pads the number with zeros to 31 digits, which after the "u" makes an id of 32
        // characters ending in 1. The second user further down is built the same way from 2.
        me->setId(QString("u%1").arg(1, 31, 10, QChar('0')));
        me->setNick("Nora");
        me->setZelvara_id("1013");
        me->setMoney(1234567);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        // The mode decides which shop opens: this one has eight tiles priced in dollars. A test
        // that needs the other sets it again before opening the shop.
        client.zt->config->setMode("ap");
        client.zt->config->setIsBillingSupported(true);
        client.zt->setCurrentState(ZT::NORMAL);
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        // The warnings live in the fixture, so they are read before it is reset. It is null when a
        // test ended before making its view.
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    // The tile's looks: the picture each one shows, and whether the button prices in coins.
    void tileLooks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("coinsOnButton");
        QTest::addColumn<QString>("button");
        // Rows coins_01 to coins_08 each expect the picture of the same number, so coins_03 shows
        // 03.png, with a plain label on the button instead of a coin price.
        for (int i = 1; i <= 8; ++i)
            QTest::addRow("coins_0%d", i) << QString("coins_0%1").arg(i) << QString("0%1").arg(i) << false << "priceButton";
        // The look without a number borrows picture 05 and is the one row that uses the second
        // button.
        QTest::newRow("coins") << "coins"
                               << "05" << false << "secondButton";
        QTest::newRow("tomato") << "tomato"
                                << "tomato" << true << "priceButton";
        // The file is not always called like the look: petals shows petails.png, snow shows
        // snowball.png and kiss shows kissx3.png.
        QTest::newRow("petals") << "petals"
                                << "petails" << true << "priceButton";
        QTest::newRow("diamonds") << "diamonds"
                                  << "diamonds" << true << "priceButton";
        QTest::newRow("snow") << "snow"
                              << "snowball" << true << "priceButton";
        QTest::newRow("kiss") << "kiss"
                              << "kissx3" << true << "priceButton";
        QTest::newRow("noLight") << "noLight"
                                 << "noLight" << true << "priceButton";
    }
    void tileLooks()
    {
        QFETCH(QString, look);
        QFETCH(bool, coinsOnButton);
        QFETCH(QString, button);
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        QVERIFY(fx->showInline("ZTBuyCoinsItem { objectName: \"tile\"; price: \"500\"; coinsAmount: \"3\" }",
                               {"ZT.Payment"}, QSize(200, 230)));
        QQuickItem* tile = item("tile");
        QVERIFY(tile);
        // The look is the tile's QML state, switched after the tile has been created. The
        // picture's source must follow at once, while its loading is waited for below.
        tile->setProperty("state", look);
        QQuickItem* shown = item("tilePicture");
        QVERIFY(shown);
        QFETCH(QString, picture);
        QCOMPARE(shown->property("source").toUrl().fileName(), picture + ".png");
        // Status 1 is Image.Ready, so the file was found and decoded and not merely named.
        QTRY_COMPARE(shown->property("status").toInt(), 1);
        QQuickItem* but = item(button);
        QVERIFY(but);
        // The price with coins and the plain label exclude each other: exactly one of them may be
        // visible on the button.
        QCOMPARE(QmlFixture::find(but, "rectbutPrice")->isVisible(), coinsOnButton);
        QCOMPARE(QmlFixture::find(but, "rectbutLabel")->isVisible(), !coinsOnButton);
    }

    void balanceTab()
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        ZTMoney money;
        QQuickItem* root = fx->showInline("Rectangle { width: 220; height: 48; color: \"#333333\"\n"
                                          "  property var money: null\n"
                                          "  ZTMoney { objectName: \"tab\"; height: 48; money: parent.money } }",
                                          {"ZT.Payment"}, QSize(220, 48));
        QVERIFY(root);
        // The inline item binds its money to this property, which is null until the C++ object is
        // handed over here.
        root->setProperty("money", QVariant::fromValue<QObject*>(&money));
        QTRY_COMPARE(text("moneyLabel"), QString("1,234,567"));
        shot("payment_balance_tab");
        // Only the user's balance changes here, so the new label proves that the change travels
        // through the money object to the tab.
        client.zt->me->setMoney(1234600);
        QTRY_COMPARE(text("moneyLabel"), QString("1,234,600"));
    }

    void shopWithFirstPurchaseBonus()
    {
        layer();
        // Set before the shop opens. While it is false the tiles carry the bonus, so the first
        // reads "10,000 x 2" and not just "10,000".
        client.zt->me->setFirstPurchase(false);
        SharedPopups::openShop();
        QVERIFY(qobject_cast<ZTPopupMainShop*>(client.zt->popuper->currentPopup()));
        QQuickItem* tile = item("tile_7");
        QVERIFY(tile);
        QCOMPARE(QmlFixture::find(item("tile_0"), "coinsAmount")->property("text").toString(), QString("10,000 x 2"));
        QCOMPARE(QmlFixture::find(tile, "coinsAmount")->property("text").toString(), QString("70,000,000 x 2"));
        QCOMPARE(QmlFixture::find(tile, "rectbutLabel")->property("text").toString(), QString("$999.99"));
        QVERIFY(!item("blockedReason")->isVisible());
        expectPictures("tilePicture", 8);
        expectPictures("tileBackground", 8);
        shot("payment_shop_ap_first_purchase");
    }

    void shopForAnotherUserBeforeTheShortId()
    {
        client.zt->config->setMode("mb");
        layer();
        ZTUser* vera = PoolUsers::getUserById(QString("u%1").arg(2, 31, 10, QChar('0')));
        vera->setNick("Vera");
        vera->setZelvara_id("1003");
        SharedPopups::openShop(vera);
        auto* shop = qobject_cast<ZTPopupMainShop*>(client.zt->popuper->currentPopup());
        QVERIFY(shop);
        QVERIFY(item("tile_3"));
        // While the short id is awaited the shop still lists its tiles and prices, but gives the
        // reason and keeps the tiles disabled.
        QTRY_VERIFY(item("blockedReason")->isVisible());
        QCOMPARE(text("blockedReason"), Str::getBase("shop_waiting_short_id"));
        QVERIFY(!item("tile_0")->isEnabled());
        QCOMPARE(QmlFixture::find(item("tile_1"), "rectbutLabel")->property("text").toString(),
                 QString("12 ") + Str::getBase("buy_for_conv_unit_postfix"));
        expectPictures("tilePicture", 4);
        shot("payment_shop_mb_waiting_short_id");
    }

    void noMoneyOverAPopup()
    {
        layer();
        SharedPopups::aboutPro();
        // The first popup must really be up before the second is opened, or the shot would not
        // show one over the other.
        QVERIFY(item("proTerm_30"));
        SharedPopups::noMoney();
        QTRY_COMPARE(text("noMoneyText"), Str::getBase("not_enough_coins"));
        QVERIFY(item("goShop"));
        expectPictures("noMoneyPicture", 1);
        shot("payment_no_money_over_pro");
    }

    void salePromo()
    {
        layer();
        ServerState::instance()->setDoubleCoins(true);
        SharedPopups::salePromo();
        QTRY_COMPARE(text("promoText"), Str::getBase("sale_promo_coins"));
        expectPictures("promoPicture", 1);
        QVERIFY(PopUpSalePromo::isShowedSalePromo);
        shot("payment_sale_promo");
    }

    void proPopup()
    {
        layer();
        // Three days and two hours from the server's time, in milliseconds: 259,200,000 +
        // 7,200,000. The two spare hours keep the timer at "3 days" while the test runs; at
        // exactly three days it could already have dropped below.
        client.zt->me->setPro_expires(double(TimeUtils::serverTime()) + 3 * 86400000.0 + 7200000.0);
        client.zt->me->setIsPro(true);
        SharedPopups::aboutPro();
        QTRY_VERIFY(item("proTimer") && item("proTimer")->isVisible());
        QVERIFY(text("proTimer").contains("3 days"));
        QCOMPARE(QmlFixture::find(item("proTerm_30"), "rectbutPrice")->property("text").toString(), QString("400,000"));
        QCOMPARE(QmlFixture::find(item("proTerm_1"), "rectbutLabel")->property("text").toString(),
                 Str::getBase("pro_term_day"));
        shot("payment_pro");
    }
};

QTEST_MAIN(TestPaymentScreens)
#include "test_payment_screens.moc"
