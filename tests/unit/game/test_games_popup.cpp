// The games popup: loading until "getGames" answers (an error after 15 s without one), the
// rows, and the reply tables of "buyGame" and "startGame".

#include "unit/game/gamefixture.h"

#include "game/popupgames.h"
#include "layout/display/displayhooks.h"
#include "translator/qntallymere.h"

#include <QtTest>

// The popup is opened through the display hook, and its server calls are recorded by the fixture's
// chat link instead of being sent. A test then plays the server: it answers the recorded calls by
// name and looks at the popup's state, its rows and the popup now on top. Buying and starting need
// the list answered first, which open() does unless told otherwise. Coins spent are caught through
// the statistics sink, which is set and cleared around each test.
class TestGamesPopup : public QObject
{
    Q_OBJECT
    GameFixture f;
    // Purchases reported to the statistics, as "action/label" with the amount, in the order they
    // came.
    QList<QPair<QString, double>> spent;

    QList<RecordingLink::Call> calls(const QString& name) const { return f.chat->callsNamed(name); }
    void answer(const QString& name, const QVariant& value)
    {
        // Works on a copy, since the recorded calls are removed before their callbacks run. A
        // callback that sends the same call again thus leaves it on record for the next answer.
        const auto pending = calls(name);
        QVERIFY(!pending.isEmpty());
        f.chat->calls.removeIf([&name](const RecordingLink::Call& c) { return c.name == name; });
        for (const auto& c : pending)
            if (c.onResult)
                c.onResult(value);
    }
    // The popup as the room's game entry opens it, with its list answered.
    ZTPopUpGames* open(bool answered = true)
    {
        DisplayHooks::get().openGames();
        // Gives null when another kind of popup, or none, is on top; the list is then left
        // unanswered.
        auto* p = qobject_cast<ZTPopUpGames*>(f.zt->popuper->currentPopup());
        // The usual list: casino_1 costs 100 and is not owned, vic_2 costs 250 and is owned.
        if (p && answered)
            answer("getGames", QVariantMap{{"prices", QVariantMap{{"casino_1", 100}, {"vic_2", 250}}},
                                           {"userGames", QVariantMap{{"vic_2", true}}}});
        return p;
    }

private slots:
    void init()
    {
        f.start();
        spent.clear();
        // The sink is static and captures this test object, so cleanup() empties it before the
        // fixture stops.
        Statistic::eventSink = [this](const QString& category, const QString& action, const QString& label,
                                      double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action + "/" + label, value});
        };
    }
    void cleanup()
    {
        Statistic::eventSink = {};
        f.stop();
    }

    void loadsThenShowsRows()
    {
        ZTPopUpGames* p = open(false);
        QVERIFY(p);
        QCOMPARE(p->state(), QString("loading"));
        QCOMPARE(calls("getGames").size(), 1);
        answer("getGames", QVariantMap{{"prices", QVariantMap{{"casino_1", 100}}}, {"userGames", QVariantMap{}}});
        QCOMPARE(p->state(), QString("normal"));
        // The rows do not depend on the answer: nine appear though only one price came. Six of
        // them can be bought, including those without a listed price.
        QCOMPARE(p->rows()->count(), 9);
        QCOMPARE(p->rows()->at(0)->price(), 100);
        QStringList buyable;
        for (GameRow* row : p->rows()->list())
            if (row->canBuy())
                buyable << row->type;
        QCOMPARE(buyable, (QStringList{"casino_1", "casino_2", "casino_3", "vic_1", "vic_2", "vic_3"}));
    }

    void unansweredListSaysSo()
    {
        ZTPopUpGames* p = open(false);
        // Stops one millisecond short of the limit, then steps onto it, to show that the error
        // comes exactly at the limit. The state stays "loading" even then, so the error text has
        // to be checked by itself.
        Timers::advance(ZTPopUpGames::LOAD_TIMEOUT_MS - 1);
        QVERIFY(p->errorText().isEmpty());
        Timers::advance(1);
        QVERIFY(!p->errorText().isEmpty());
        QCOMPARE(p->state(), QString("loading"));
    }

    void buyReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QString>("shown"); // the popup on top afterwards
        QTest::newRow("0 bought") << QVariant(0) << true << "ZTPopUpGames";
        QTest::newRow("3 counts as bought") << QVariant(3) << true << "ZTPopUpGames";
        QTest::newRow("2 no coins") << QVariant(2) << false << "PopUpNoMoney";
        QTest::newRow("1 owned already") << QVariant(1) << false << "PopUpSystem";
        QTest::newRow("4 no such game") << QVariant(4) << false << "PopUpSystem";
    }
    void buyReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, owned);
        QFETCH(QString, shown);
        ZTPopUpGames* p = open();
        // Made after open(), so that a signal from the list's own answer is not counted as a
        // purchase.
        QSignalSpy changed(p, &ZTPopUpGames::userGamesChanged);
        p->buyGame("casino_1");
        QCOMPARE(calls("buyGame").first().args, QVariantList{"casino_1"});
        answer("buyGame", reply);
        // casino_1 is absent from the listed games, so a refusal leaves it at the default of
        // false.
        QCOMPARE(p->userGames().value("casino_1").toBool(), owned);
        QCOMPARE(p->rows()->at(0)->owned(), owned);
        QCOMPARE(changed.size(), owned ? 1 : 0);
        QCOMPARE(QString::fromLatin1(f.zt->popuper->currentPopup()->metaObject()->className()), shown);
        using Spent = QList<QPair<QString, double>>;
        // The amount is the listed price of 100, not anything from the reply. A refusal must
        // report nothing.
        const Spent expected = owned ? Spent{{"buy_game/casino_1", 100}} : Spent{};
        QCOMPARE(spent, expected);
    }

    // A refused start leaves the games popup open; any other reply closes it.
    void startReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("closed");
        QTest::newRow("0 started") << QVariant(0) << true;
        // Success is the default: a code outside the table, such as 7, closes the popup just as 0
        // does.
        QTest::newRow("unlisted counts as started") << QVariant(7) << true;
        QTest::newRow("1 no such game") << QVariant(1) << false;
        QTest::newRow("12 a guest") << QVariant(12) << false;
    }
    void startReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, closed);
        // Closing may delete the popup, so it is held by a QPointer; below, either a null pointer
        // or a cleaned-up popup counts as closed.
        QPointer<ZTPopUpGames> p = open();
        p->playGame("city_2");
        QCOMPARE(calls("startGame").first().args, QVariantList{"city_2"});
        answer("startGame", reply);
        QCOMPARE(!p || p->isCleanedUp(), closed);
        // Only reply 1 has its text compared; the guest's refusal is checked by the popup staying
        // open.
        if (reply.toInt() == 1)
            QCOMPARE(f.popupText(), Str::getBase("no_such_game"));
    }
};

QTEST_MAIN(TestGamesPopup)
#include "test_games_popup.moc"
