// The game records: the reader's table of types and fields, and how records reach and leave
// user records (imports, start, update, removal) and the cities rules line of every import.

#include "unit/game/gamefixture.h"

#include <QtTest>
#include <cmath>

// Server objects go in as plain variant maps, either straight to the reader or by way of a user
// record and the fixture's server calls, and the tests read back the class and properties of the
// record that results. Records held by a user come from imports and server messages, which replace
// or clear what was there. Two states outside the record matter as well: the owner of the shown
// room decides whether an update counts, and a cities import writes a chat line to the owner's
// room.
class TestGameRecords : public QObject
{
    Q_OBJECT
    GameFixture f;

    QString me() const { return GameFixture::uid(1); }
    QString ann() const { return GameFixture::uid(2); }

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so the
    // fixture starts and stops many times in one run.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void reader_data()
    {
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<QString>("className");
        // Holds just the properties a row cares about; reader() compares these and leaves the
        // others unchecked.
        QTest::addColumn<QVariantMap>("fields");
        const QString owner = GameFixture::uid(2);
        // The id that counts as the user's own: a casino's isMeStake depends on the entry under
        // this key in "staks".
        const QString own = GameFixture::uid(1);
        // Server names and property names differ: userId is read back as ownerId, bank as money,
        // and the staks map becomes the flag isMeStake. A stakePrice of 40.9 is cut to 40, where
        // rounding would give 41.
        QTest::newRow("casino: fraction cut, no bank is 0, own stake")
            << QVariantMap{{"type", "casino_1"}, {"userId", owner},
                           {"stakePrice", 40.9}, {"staks", QVariantMap{{own, true}}},
                           {"isJackpot", true},  {"jackpot", 500}}
            << "ZTGameModelCasino"
            << QVariantMap{{"type", "casino_1"}, {"ownerId", owner},  {"stakePrice", 40}, {"money", 0},
                           {"isMeStake", true},  {"isJackpot", true}, {"jackpot", 500}};
        QTest::newRow("casino: another user's stake only")
            << QVariantMap{{"type", "casino_2"}, {"bank", 260}, {"staks", QVariantMap{{owner, true}}}}
            << "ZTGameModelCasino" << QVariantMap{{"money", 260}, {"isMeStake", false}, {"stakePrice", 0}};
        // The value of the entry decides, not the presence of the key: 0 means no stake, while the
        // text "y" in the next row means one.
        QTest::newRow("casino: own entry 0") << QVariantMap{{"type", "casino_3"}, {"staks", QVariantMap{{own, 0}}}}
                                             << "ZTGameModelCasino" << QVariantMap{{"isMeStake", false}};
        QTest::newRow("casino: own entry a text") << QVariantMap{{"type", "casino_3"}, {"staks", QVariantMap{{own, "y"}}}}
                                                  << "ZTGameModelCasino" << QVariantMap{{"isMeStake", true}};
        QTest::newRow("casino: no staks") << QVariantMap{{"type", "casino_3"}} << "ZTGameModelCasino"
                                          << QVariantMap{{"isMeStake", false}, {"isJackpot", false}};
        QTest::newRow("quiz") << QVariantMap{{"type", "vic_2"}, {"userId", owner}, {"seconds", 12.7}}
                              << "ZTGameModelVic" << QVariantMap{{"ownerId", owner}, {"seconds", 12}};
        // Tells truncation from the alternatives: -3.9 gives -3, where flooring or rounding would
        // give -4.
        QTest::newRow("quiz: negative cut toward zero")
            << QVariantMap{{"type", "vic_3"}, {"seconds", -3.9}} << "ZTGameModelVic" << QVariantMap{{"seconds", -3}};
        // Cities keep their fractions: seconds stay 9.5 here, while a quiz cuts 12.7 to 12.
        QTest::newRow("cities")
            << QVariantMap{{"type", "city_1"},  {"userId", owner},    {"stakes", 2.5}, {"money", 30},
                           {"playLetter", "k"}, {"lastCity", "Omsk"}, {"seconds", 9.5}}
            << "CityGameModel"
            << QVariantMap{{"stakes", 2.5}, {"money", 30.0}, {"playLetter", "k"}, {"lastCity", "Omsk"}, {"seconds", 9.5}};
        QTest::newRow("search is a base record")
            << QVariantMap{{"type", "search_2"}, {"userId", owner}, {"seconds", 5}} << "ZTGameModel"
            << QVariantMap{{"type", "search_2"}, {"ownerId", owner}};
        // Type names are matched with regard to case, so the capital C is enough to miss the
        // casino. The missing userId gives an empty ownerId.
        QTest::newRow("unknown type is a base record") << QVariantMap{{"type", "Casino_1"}} << "ZTGameModel"
                                                       << QVariantMap{{"type", "Casino_1"}, {"ownerId", QString()}};
        // Even an empty object must give a record and not null, since reader() uses the result
        // without a check.
        QTest::newRow("no type is a base record") << QVariantMap{} << "ZTGameModel" << QVariantMap{{"type", QString()}};
    }
    void reader()
    {
        QFETCH(QVariantMap, object);
        QFETCH(QString, className);
        QFETCH(QVariantMap, fields);
        // No user takes this record, so the test owns it and frees it at the end of the row.
        std::unique_ptr<ZTGameModel> g(ZTGameModel::createFromFMS(object));
        // Compares the exact class name, because a cast to ZTGameModel would succeed for the
        // subclasses too and could not tell a base record from a casino.
        QCOMPARE(QString::fromLatin1(g->metaObject()->className()), className);
        // Properties are looked up by name. A name the record lacks gives an invalid QVariant,
        // which does not match the expected value, so a renamed property fails here.
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            QCOMPARE(g->property(it.key().toLatin1()), it.value());
    }

    // Reals the server leaves out are not a number; integers and texts are empty.
    void missingMembers()
    {
        std::unique_ptr<ZTGameModel> g(ZTGameModel::createFromFMS({{"type", "city_2"}}));
        auto* city = qobject_cast<CityGameModel*>(g.get());
        QVERIFY(city);
        // Checked with isnan because NaN is unequal to every number, itself included; code that
        // reads these reals has to allow for it.
        QVERIFY(std::isnan(city->stakes()) && std::isnan(city->money()) && std::isnan(city->seconds()));
        QVERIFY(city->playLetter().isEmpty());
        // A bank that is present but not numeric ends as 0, just like one left out.
        std::unique_ptr<ZTGameModel> casino(ZTGameModel::createFromFMS({{"type", "casino_1"}, {"bank", "lots"}}));
        QCOMPARE(casino->property("money").toInt(), 0);
    }

    // Every game object builds a new record owned by the user; the old one goes.
    void userImports()
    {
        // "onStartGame" takes the game object first and the user id second, the reverse of
        // "updateGame".
        QVERIFY(f.serverCall("onStartGame", {QVariantMap{{"type", "casino_1"}, {"bank", 50}}, ann()}));
        // A QPointer turns null when its object is deleted, which lets the test see the old record
        // go after it has been replaced.
        QPointer<QObject> first = f.ann->game();
        QVERIFY(qobject_cast<ZTGameModelCasino*>(first));
        QCOMPARE(first->parent(), static_cast<QObject*>(f.ann));
        f.ann->importFromFMS({{"id", ann()}, {"game", QVariantMap{{"type", "vic_1"}}}});
        QVERIFY(qobject_cast<ZTGameModelVic*>(f.ann->game()));
        // A deletion asked for with deleteLater happens only when its event is delivered, and no
        // event loop runs between these lines, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        // A user object without "game" clears it; so does a null one.
        f.ann->importFromFMS({{"id", ann()}});
        QVERIFY(!f.ann->game());
        // Gives the user a record again, so that the null case below has something to clear.
        QVERIFY(f.serverCall("onStartGame", {QVariantMap{{"type", "vic_1"}}, ann()}));
        f.ann->importFromFMS({{"id", ann()}, {"game", QVariant::fromValue(nullptr)}});
        QVERIFY(!f.ann->game());
        // A placeholder record for an id not in the pool takes the game.
        const QString stranger = GameFixture::uid(7);
        // getUserById returns a record even for this unknown id, so the start has a place to keep
        // the game and the removal finds it again.
        QVERIFY(f.serverCall("onStartGame", {QVariantMap{{"type", "search_1"}}, stranger}));
        QVERIFY(PoolUsers::getUserById(stranger)->game());
        QVERIFY(f.serverCall("onRemoveGame", {stranger}));
        QVERIFY(!PoolUsers::getUserById(stranger)->game());
    }

    // "updateGame" counts only for the shown room's owner, even for a user in the pool.
    void updateGameOnlyForOwner()
    {
        // Tried in three states: before the test sets an owner, with another user as owner, and
        // with ann as owner. The game stays empty through the first two, so the record checked at
        // the end can come only from the last call.
        QVERIFY(f.serverCall("updateGame", {ann(), QVariantMap{{"type", "casino_1"}}}));
        QVERIFY(!f.ann->game());
        ZTDisplayStream::ownerUser = static_cast<ZTUser*>(f.me);
        QVERIFY(f.serverCall("updateGame", {ann(), QVariantMap{{"type", "casino_1"}}}));
        QVERIFY(!f.ann->game());
        ZTDisplayStream::ownerUser = f.ann;
        // An accepted update also creates the record when the user had none; bank 140 is read back
        // as money.
        QVERIFY(f.serverCall("updateGame", {ann(), QVariantMap{{"type", "casino_1"}, {"bank", 140}}}));
        QCOMPARE(f.ann->game()->property("money").toInt(), 140);
    }

    // The rules line goes to the owner's room on every import, even of the same object.
    void citiesRulesLine()
    {
        ChatRoom* annRoom = f.openRoom(ann());
        const QVariantMap any{{"type", "city_1"}, {"userId", ann()}, {"money", 21.6}, {"playLetter", ""}};
        f.ann->addGameFromFMS(any);
        f.ann->addGameFromFMS(any);
        // The prize of 21.6 is cut to 21 coins, and the empty playLetter selects the ANY wording.
        // Two equal entries show that a repeated object is not filtered out.
        QCOMPARE(GameFixture::texts(annRoom), QStringList({"R[21 coins] ANY", "R[21 coins] ANY"}));
        // The line stands in ann's room but carries the signed-in user as its sender.
        QCOMPARE(annRoom->messages().last()->from.data(), static_cast<ZTUser*>(f.me));

        // Covers the other wording: a prize of 1 takes the singular "coin", and a set playLetter
        // brings in the last city and the letter.
        f.ann->addGameFromFMS(
            QVariantMap{{"type", "city_2"}, {"userId", ann()}, {"money", 1}, {"playLetter", "k"}, {"lastCity", "Omsk"}});
        QCOMPARE(GameFixture::texts(annRoom).last(), QString("R[1 coin] L[Omsk|k]"));
        // A prize the server left out is 0 coins.
        f.ann->addGameFromFMS(QVariantMap{{"type", "city_2"}, {"userId", ann()}});
        // The record holds NaN for the missing money, as missingMembers() shows, so the text needs
        // its own step to 0.
        QCOMPARE(GameFixture::texts(annRoom).last(), QString("R[0 coins] ANY"));

        // The room of an owner not registered yet keeps the line for when it comes.
        const QString later = GameFixture::uid(9);
        // No room is opened for this id, so the line is counted as pending instead of being looked
        // for among messages.
        PoolUsers::getUserById(later)->addGameFromFMS(QVariantMap{{"type", "city_3"}, {"userId", later}});
        QCOMPARE(ZTChat::pendingLines(later), 1);
    }
};

QTEST_MAIN(TestGameRecords)
#include "test_game_records.moc"
