// The cities chain's server callbacks: its lines in the current room (none without one),
// the not-enough-coins popup that opens the shop, and the calls with nothing to do.

#include "unit/game/gamefixture.h"

#include "payment/coinshop.h"

#include <QtTest>

class TestGameCallbacks : public QObject
{
    Q_OBJECT
    GameFixture f;

    QString ann() const { return GameFixture::uid(2); }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void cityLines_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("line");
        const QString ann = GameFixture::uid(2);
        QTest::newRow("right city") << "RightCity" << QVariantList{ann, "Omsk", "k", 5.7} << "N[Ann|Omsk|k|5 coins]";
        QTest::newRow("right city, one coin") << "RightCity" << QVariantList{ann, "Oslo", "o", 1} << "N[Ann|Oslo|o|1 coin]";
        QTest::newRow("duplicate") << "DublicateCity" << QVariantList{"Omsk"} << "D[Omsk]";
        QTest::newRow("winner") << "CityGameWinner" << QVariantList{ann, "Kazan", 40, 3} << "V[Ann|Kazan|40 coins|3 fame]";
    }
    void cityLines()
    {
        QFETCH(QString, call);
        QFETCH(QVariantList, args);
        QFETCH(QString, line);
        // Without a current room the line is dropped, not kept for later.
        QVERIFY(f.serverCall(call, args));
        QCOMPARE(ZTChat::pendingLines(ann()), 0);

        ChatRoom* room = f.openRoom(ann());
        QVERIFY(f.serverCall(call, args));
        QCOMPARE(GameFixture::texts(room), QStringList{line});
        QCOMPARE(room->messages().last()->from.data(), static_cast<ZTUser*>(f.me));
    }

    void noMoneyForCityOpensTheShop()
    {
        f.zt->config->setIsBillingSupported(true);
        QVERIFY(f.serverCall("noMoneyForCity", {"Omsk"}));
        QCOMPARE(f.popupText(), QString("no money"));
        auto* popup = qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup());
        QVERIFY(popup);
        popup->okClick();
        QVERIFY(qobject_cast<ZTPopupMainShop*>(f.zt->popuper->currentPopup()));
    }

    // Calls with nothing to do land and change nothing.
    void quietCalls()
    {
        QVERIFY(f.serverCall("onBuyGame", {"casino_1"}));
        QVERIFY(f.serverCall("updateCityGame", {ann(), QVariantMap{{"type", "city_1"}}}));
        QVERIFY(!f.ann->game());
    }
};

QTEST_MAIN(TestGameCallbacks)
#include "test_game_callbacks.moc"
