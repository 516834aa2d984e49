// The room's casino and quiz controls: what each click sends and how its replies end, the
// texts they show, the settings popups, the question base and the countdown; and the room's
// video area following the owner's game.

#include "unit/game/gamefixture.h"

#include "game/casinobut.h"
#include "game/victorina.h"
#include "platform/storage/localstore.h"
#include "translator/qntallymere.h"

#include <QtTest>
#include <memory>

namespace {
// One report caught from Statistic::eventSink. The sink's fifth argument is not kept.
struct Event
{
    QString category, action, label;
    // May be NaN: a casino run is reported without an amount, which prints as "nan".
    double value;
};
} // namespace

// One object runs all the tests, so init has to reset what the members gathered before. Requests
// are recorded by f.chat and stay unanswered until a test calls answer(), which lets a test look
// at the state between a click and its reply.
class TestGameControls : public QObject
{
    Q_OBJECT
    GameFixture f;
    QList<Event> events;
    int guestPrompts = 0;

    QList<RecordingLink::Call> calls(const QString& name) const { return f.chat->callsNamed(name); }
    // Plays the server: every recorded call of that name gets the same value, and is then gone
    // from the record.
    void answer(const QString& name, const QVariant& value)
    {
        const auto pending = calls(name);
        // A failed check leaves this helper only, not the calling test, which then goes on to its
        // own checks.
        QVERIFY(!pending.isEmpty());
        // The calls are removed before their callbacks run, so a callback that sends the same call
        // again leaves the new one on record. The loop below works on the copy in pending and is
        // not disturbed by such a change.
        f.chat->calls.removeIf([&name](const RecordingLink::Call& c) { return c.name == name; });
        for (const auto& c : pending)
            if (c.onResult)
                c.onResult(value);
    }
    // Empty when no popup is open.
    QString shown() const
    {
        ZTPopup* p = f.zt->popuper->currentPopup();
        return p ? QString::fromLatin1(p->metaObject()->className()) : QString();
    }
    // What the last reply showed: the log-in prompt ("guest"), the popup's class for the
    // not-enough-coins popup, else the popup's text.
    QString outcome() const
    {
        // The log-in prompt is a hook and not a popup, so it can only be seen by its count and has
        // to be asked about first.
        if (guestPrompts > 0)
            return QStringLiteral("guest");
        if (shown() == QLatin1String("PopUpNoMoney"))
            return shown();
        return f.popupText();
    }
    // A casino record of that owner, as the server sends it.
    std::unique_ptr<ZTGameModel> casino(const QString& owner, bool meStaked, bool jackpot = false)
    {
        // Stakes are keyed by user id. A viewer without a stake is simply absent from the map.
        QVariantMap staks;
        if (meStaked)
            staks.insert(f.me->id(), true);
        // The caller owns the record and the buttons get a bare pointer to it, so it must outlive
        // their use unless a test removes it on purpose.
        return std::unique_ptr<ZTGameModel>(ZTGameModel::createFromFMS({{"type", "casino_1"},
                                                                        {"userId", owner},
                                                                        {"stakePrice", 40},
                                                                        {"bank", 120},
                                                                        {"staks", staks},
                                                                        {"isJackpot", jackpot},
                                                                        {"jackpot", jackpot ? 300 : 0}}));
    }
    // A quiz owned by the own user. With 0 seconds there is no wait, so its question can be asked
    // at once.
    std::unique_ptr<ZTGameModel> quiz(int seconds = 0, const QString& type = "vic_1")
    {
        return std::unique_ptr<ZTGameModel>(
            ZTGameModel::createFromFMS({{"type", type}, {"userId", f.me->id()}, {"seconds", seconds}}));
    }

private slots:
    void init()
    {
        f.start();
        // Must come after f.start(), which sets "en" texts of its own. Texts with {0} show which
        // value landed there.
        Str::setBundle("en", {{"play_bank_in", "PLAY"},
                              {"cancel_bet", "CANCEL"},
                              {"make_bet_p", "STAKE"},
                              {"jackpot_p", "J[{0}]"},
                              {"at_bank_prefix_p", "B[{0}]"},
                              {"too_little_money_in_bank", "too little"},
                              {"you_didt_make_bet", "no bet"},
                              {"you_already_made_bet", "bet already"},
                              {"you_banned_and_cant_bet", "banned"},
                              {"you_arent_invited", "not invited"},
                              {"you_didt_start_game", "no game"},
                              {"you_didt_start_casino", "no casino"},
                              {"you_already_buught_jackpot", "jackpot already"},
                              {"waiting", "WAIT"},
                              {"source_word", "ASK"},
                              {"question_example_first", "First? | One"},
                              {"question_example_second", "Second? | Two"},
                              {"you_arent_owner_of_app", "not owner"},
                              {"please_wait_for", "please wait"},
                              {"vic_base_not_saved", "not saved"}});
        // An instance id that question bases can be stored under; saving is refused for an id that
        // does not pass.
        f.zt->config->setInstId("kite7");
        events.clear();
        guestPrompts = 0;
        // Replaces the log-in prompt by a counter, so a guest's click can be checked without a
        // popup.
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        Statistic::eventSink = [this](const QString& category, const QString& action, const QString& label,
                                      double value, const QVariant&) {
            events.append({category, action, label, value});
        };
    }
    void cleanup()
    {
        // The sink writes into this object's list, so it is taken off before the fixture goes down
        // and reports nothing from the teardown.
        Statistic::eventSink = {};
        f.stop();
    }

    // Who clicks, with or without a stake, decides what goes out; the owner runs even with one.
    void casinoRouting_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("staked");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("owner") << true << false << "run"
                               << "PLAY";
        QTest::newRow("owner with a stake") << true << true << "run"
                                            << "PLAY";
        QTest::newRow("viewer with a stake") << false << true << "removeStake"
                                             << "CANCEL";
        QTest::newRow("viewer") << false << false << "addStake"
                                << "STAKE";
    }
    void casinoRouting()
    {
        QFETCH(bool, owner);
        QFETCH(bool, staked);
        QFETCH(QString, action);
        QFETCH(QString, text);
        const QString ownerId = owner ? f.me->id() : f.ann->id();
        auto game = casino(ownerId, staked);
        CasinoBut but;
        but.setGame(game.get());
        QCOMPARE(but.getMainText(), text);
        QCOMPARE(but.isOwner(), owner);
        but.onMainClick();
        const auto sent = calls("callGame");
        // Checked before first() is called, since a failure here ends the test and first() on an
        // empty list is not allowed.
        QCOMPARE(sent.size(), 1);
        // The second argument is the owner of the game, whoever clicks.
        QCOMPARE(sent.first().args, (QVariantList{action, ownerId}));
    }

    // Each reply of each action: the popup it opens and what is reported.
    void casinoReplies_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("staked");
        // A reply is either a number or the text "guest", hence a variant.
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("popup"); // the text shown, or the popup's class
        QTest::addColumn<QString>("report"); // category/action/label value, or empty
        // The codes have no common meaning: 1 is "too little" for a run, "no bet" for a removal
        // and "bet already" for a stake. Each reply must be read by the action that was sent.
        QTest::newRow("run 1") << true << false << QVariant(1) << "too little"
                               << "";
        // The label is empty, so a blank follows the last slash, and no amount is given, so the
        // value prints as nan.
        QTest::newRow("run 3") << true << false << QVariant(3) << ""
                               << "game_action/casino_run/ nan";
        QTest::newRow("run guest") << true << false << QVariant("guest") << "guest"
                                   << "";
        // A code that is not known for the action opens nothing and reports nothing.
        QTest::newRow("run other") << true << false << QVariant(7) << ""
                                   << "";
        QTest::newRow("remove 1") << false << true << QVariant(1) << "no bet"
                                  << "";
        // Taking the stake back is reported as negative spending: the record's stakePrice of 40
        // becomes -40.
        QTest::newRow("remove 2") << false << true << QVariant(2) << ""
                                  << "coins_spent/game_casino/remove_stake -40";
        QTest::newRow("add 1") << false << false << QVariant(1) << "bet already"
                               << "";
        QTest::newRow("add 2") << false << false << QVariant(2) << "PopUpNoMoney"
                               << "";
        QTest::newRow("add 3") << false << false << QVariant(3) << "banned"
                               << "";
        QTest::newRow("add 5") << false << false << QVariant(5) << "not invited"
                               << "";
        // 4 is the success here and the only reply to a stake that is reported, with the price of
        // 40.
        QTest::newRow("add 4") << false << false << QVariant(4) << ""
                               << "coins_spent/game_casino/stake 40";
        QTest::newRow("add guest") << false << false << QVariant("guest") << "guest"
                                   << "";
        QTest::newRow("add other") << false << false << QVariant(0) << ""
                                   << "";
    }
    void casinoReplies()
    {
        QFETCH(bool, owner);
        QFETCH(bool, staked);
        QFETCH(QVariant, reply);
        QFETCH(QString, popup);
        QFETCH(QString, report);
        auto game = casino(owner ? f.me->id() : f.ann->id(), staked);
        CasinoBut but;
        but.setGame(game.get());
        // The click picks the action from the owner and the stake, so those two columns decide
        // which set of codes the reply is read by.
        but.onMainClick();
        answer("callGame", reply);
        QCOMPARE(outcome(), popup);
        QStringList reports;
        for (const Event& e : events)
            reports << QString("%1/%2/%3 %4").arg(e.category, e.action, e.label).arg(e.value);
        // The reports are joined, so a second, unwanted one would show in the text as well.
        QCOMPARE(reports.join(", "), report);
    }

    // A guest is asked to log in and nothing goes out.
    void casinoGuestSendsNothing()
    {
        auto game = casino(f.ann->id(), false);
        // An own user with an empty id counts as a guest.
        f.me->setId({});
        CasinoBut but;
        but.setGame(game.get());
        but.onMainClick();
        // Here the client stops the click itself, unlike the "guest" rows above, where the call
        // went out and the server answered so.
        QVERIFY(calls("callGame").isEmpty());
        QCOMPARE(guestPrompts, 1);
    }

    // The bank text carries the jackpot when one is bought.
    void casinoBankText()
    {
        auto plain = casino(f.me->id(), false);
        auto withJackpot = casino(f.me->id(), false, true);
        CasinoBut but;
        // Set up before the first setGame so that the change from no record to the first one is
        // counted too.
        QSignalSpy texts(&but, &CasinoBut::textsChanged);
        but.setGame(plain.get());
        QCOMPARE(but.getStateText(), QString("B[120]"));
        but.setGame(withJackpot.get());
        QCOMPARE(but.getStateText(), QString("J[300] | B[120]"));
        // Two records were set, so at least two changes are due; how many more there may be is
        // left open.
        QVERIFY(texts.size() >= 2);
        // The record goes while the button still has it set. The button must notice that and show
        // an empty text, not read freed memory.
        withJackpot.reset();
        QCOMPARE(but.getStateText(), QString());
    }

    // With the jackpot bought the end button stops the game; without, the settings open and
    // send nothing until a button is pressed.
    void casinoEndButton()
    {
        auto withJackpot = casino(f.me->id(), false, true);
        CasinoBut but;
        but.setGame(withJackpot.get());
        but.onEndClick();
        QCOMPARE(calls("stopGame").size(), 1);
        QVERIFY(!qobject_cast<PopUpCasinoSettings*>(f.zt->popuper->currentPopup()));

        // Cleared so that the counts below start again from nothing after the first stopGame.
        f.chat->calls.clear();
        auto plain = casino(f.me->id(), false);
        but.setGame(plain.get());
        but.onEndClick();
        // A QPointer, because ending the game may delete the popup, and it then reads as null.
        QPointer<PopUpCasinoSettings> settings = qobject_cast<PopUpCasinoSettings*>(f.zt->popuper->currentPopup());
        QVERIFY(settings);
        QCOMPARE(settings->gameObject(), plain.get());
        QVERIFY(f.chat->calls.isEmpty());
        settings->endGame();
        QCOMPARE(calls("stopGame").size(), 1);
        // Both ends are accepted: the popup is already deleted, or cleaned up and waiting to be.
        QVERIFY(!settings || settings->isCleanedUp());
    }

    // The jackpot's replies: the settings close first, then the reply's popup.
    void jackpotReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("popup");
        QTest::newRow("1") << QVariant(1) << "no game";
        QTest::newRow("2") << QVariant(2) << "no casino";
        QTest::newRow("3") << QVariant(3) << "jackpot already";
        QTest::newRow("4") << QVariant(4) << "PopUpNoMoney";
        // 0 is the success. The settings are gone and no other popup takes their place, so the
        // outcome is empty.
        QTest::newRow("0 bought") << QVariant(0) << "";
    }
    void jackpotReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(QString, popup);
        auto game = casino(f.me->id(), false);
        QPointer<PopUpCasinoSettings> settings = new PopUpCasinoSettings(f.zt->popuper);
        settings->setGame(game.get());
        f.zt->popuper->show(settings);
        settings->buyJackpot();
        QCOMPARE(calls("buyJackpot").size(), 1);
        // The settings stay open while the request is under way; it is the reply that closes them.
        QCOMPARE(f.zt->popuper->currentPopup(), settings);
        answer("buyJackpot", reply);
        QVERIFY(!settings || settings->isCleanedUp());
        QCOMPARE(outcome(), popup);
    }

    // How a line of the base becomes a question, or none.
    void questionLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("some");
        QTest::addColumn<QString>("quest");
        QTest::addColumn<QString>("answer");
        QTest::newRow("plain") << "Sky colour?|blue" << true << "Sky colour?"
                               << "blue";
        // Blanks, tabs and line ends go from both sides of each part. Only the answer is put in
        // lower case: "  LiMa  \n" becomes "lima", while the question keeps its capitals.
        QTest::newRow("blanks and capitals") << "  Capital of Peru? \t|  LiMa  \n"
                                             << true << "Capital of Peru?"
                                             << "lima";
        // There must be exactly one bar; with two it is unclear where the answer begins, and the
        // whole line is refused.
        QTest::newRow("two bars") << "a|b|c" << false << ""
                                  << "";
        QTest::newRow("no bar") << "no answer here" << false << ""
                                << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
    }
    void questionLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, some);
        QFETCH(QString, quest);
        QFETCH(QString, answer);
        const auto q = VicQuestAndAnswer::fromLine(line);
        QCOMPARE(q.has_value(), some);
        if (q) {
            QCOMPARE(q->quest, quest);
            QCOMPARE(q->answer, answer);
            QCOMPARE(q->toFMS(), (QVariantMap{{"quest", quest}, {"answer", answer}}));
        }
    }

    // Only a well-formed line is drawn; a base without one sends the call with no question.
    void sendDrawsAQuestion_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QVariant>("sent");
        QTest::newRow("one line") << "Sky?|Blue" << QVariant(QVariantMap{{"quest", "Sky?"}, {"answer", "blue"}});
        // Split at line ends this gives five pieces, of which only "Sky?|Blue" is a question.
        QTest::newRow("bad lines around a good one") << "a|b|c\nno bar\n\nSky?|Blue\n"
                                                     << QVariant(QVariantMap{{"quest", "Sky?"}, {"answer", "blue"}});
        // The call still goes out, with an invalid variant where the question would be.
        QTest::newRow("no good line") << "a|b|c\nno bar\n" << QVariant();
        QTest::newRow("empty base") << "" << QVariant();
    }
    void sendDrawsAQuestion()
    {
        QFETCH(QString, base);
        QFETCH(QVariant, sent);
        auto game = quiz();
        QVERIFY(VicBase::saveBase("kite7", "vic_1", base));
        VictorinaBut but;
        but.setGame(game.get());
        // The draw is random, so one send proves little. If all five pieces of the mixed base were
        // drawn alike, five good draws in a row would come up once in 3125 runs.
        for (int i = 0; i < 5; ++i) {
            but.send();
            const auto c = calls("callGame");
            QCOMPARE(c.size(), 1);
            QCOMPARE(c.first().args.value(0).toString(), QString("play"));
            QCOMPARE(c.first().args.value(1).toString(), f.me->id());
            QCOMPARE(c.first().args.value(2), sent);
            // Cleared so that each round counts its own call. The sends are not answered, so this
            // also shows that an open request does not block the next one.
            f.chat->calls.clear();
        }
    }

    void sendReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("reported");
        QTest::newRow("3") << QVariant(3) << "not owner" << false;
        QTest::newRow("5") << QVariant(5) << "please wait" << false;
        QTest::newRow("guest") << QVariant("guest") << "guest" << false;
        // 4 means the question was accepted, and is the only reply that is reported.
        QTest::newRow("4") << QVariant(4) << "" << true;
        QTest::newRow("other") << QVariant(1) << "" << false;
    }
    void sendReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(QString, popup);
        QFETCH(bool, reported);
        auto game = quiz();
        VictorinaBut but;
        but.setGame(game.get());
        but.send();
        answer("callGame", reply);
        QCOMPARE(outcome(), popup);
        QCOMPARE(events.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(events.first().action, QString("victorina_run"));
    }

    // The first showing seeds the two examples, both drawable; a base saved before, even an
    // empty one, is never seeded.
    void seeding()
    {
        auto game = quiz();
        VictorinaBut but;
        but.setGame(game.get());
        // Showing the button, not setting its game, is what seeds a base that was never saved.
        but.setShowed(true);
        QCOMPARE(VicBase::getBase("kite7", "vic_1"), (QStringList{"First? | One", "Second? | Two"}));
        QSet<QString> drawn;
        // With both examples drawable, missing one of them in 200 draws is practically impossible.
        // The optional is read unchecked because the seeded lines are both well formed.
        for (int i = 0; i < 200 && drawn.size() < 2; ++i)
            drawn.insert(VicBase::getRandomQuest("kite7", "vic_1")->answer);
        QCOMPARE(drawn, (QSet<QString>{"one", "two"}));

        // Another type, saved empty: stays empty, also when read back from the store.
        QVERIFY(VicBase::saveBase("kite7", "vic_2", "Q|a\n"));
        // The base is split at line ends and empty pieces are kept, so a closing line end gives
        // one more empty line.
        QCOMPARE(VicBase::getBase("kite7", "vic_2"), (QStringList{"Q|a", ""}));
        // An empty base reads back as one empty line, not as an empty list. That difference is
        // what tells "saved empty" from "never saved" and keeps the examples out.
        QVERIFY(VicBase::saveBase("kite7", "vic_2", ""));
        VicBase::reset(); // read back from the store
        auto other = quiz(0, "vic_2");
        VictorinaBut second;
        second.setGame(other.get());
        second.setShowed(true);
        QCOMPARE(VicBase::getBase("kite7", "vic_2"), QStringList{""});
        QVERIFY(!VicBase::getRandomQuest("kite7", "vic_2"));
    }

    // The store name comes from an accepted instance id and a quiz type only.
    void baseNames_data()
    {
        QTest::addColumn<QString>("inst");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "kite7"
                               << "vic_3"
                               << "kite7_vic_3";
        QTest::newRow("path in the instance") << "../../etc"
                                              << "vic_1"
                                              << "";
        QTest::newRow("empty instance") << ""
                                        << "vic_1"
                                        << "";
        QTest::newRow("not a quiz") << "kite7"
                                    << "casino_1"
                                    << "";
        // The type must match as a whole. A known type with more text after it is refused, so
        // nothing of a path can get into the store name.
        QTest::newRow("made-up type") << "kite7"
                                      << "vic_1/../x"
                                      << "";
    }
    void baseNames()
    {
        QFETCH(QString, inst);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QCOMPARE(VicBase::storeName(inst, type), name);
        // A refused name makes saving return false, and reading then gives an empty list, not a
        // list with one empty line.
        QCOMPARE(VicBase::saveBase(inst, type, "Q|a"), !name.isEmpty());
        QCOMPARE(VicBase::getBase(inst, type), name.isEmpty() ? QStringList{} : QStringList{"Q|a"});
    }

    // The settings show the base as text and save it as typed; a failed save says so.
    void settingsPopup()
    {
        auto game = quiz();
        QVERIFY(VicBase::saveBase("kite7", "vic_1", "A|b\nC|d"));
        VictorinaBut but;
        but.setGame(game.get());
        but.openSettings();
        QPointer<PopUpGameVicSettins> settings = qobject_cast<PopUpGameVicSettins*>(f.zt->popuper->currentPopup());
        QVERIFY(settings);
        QCOMPARE(settings->baseText(), QString("A|b\nC|d"));
        settings->save("E|f\n");
        QVERIFY(!settings || settings->isCleanedUp());
        QCOMPARE(VicBase::getBase("kite7", "vic_1"), (QStringList{"E|f", ""}));
        // Drops what is held in memory, so the second comparison reads what really went into the
        // store.
        VicBase::reset();
        QCOMPARE(VicBase::getBase("kite7", "vic_1"), (QStringList{"E|f", ""}));

        // The slash makes the store name empty, so the save below fails and the message takes the
        // popup's place.
        f.zt->config->setInstId("bad/inst");
        auto* again = new PopUpGameVicSettins(f.zt->popuper);
        again->setGame(game.get());
        f.zt->popuper->show(again);
        again->save("G|h");
        QCOMPARE(f.popupText(), QString("not saved"));
        QVERIFY(calls("stopGame").isEmpty());
        // No game was set on this one, and ending still sends the call.
        auto* third = new PopUpGameVicSettins(f.zt->popuper);
        f.zt->popuper->show(third);
        third->endGame();
        QCOMPARE(calls("stopGame").size(), 1);
    }

    // From 3 the send text waits, then reads ready at 0 and below; hidden, the count stops;
    // a new record goes on from its own value.
    void countdown()
    {
        auto game = quiz(3);
        VictorinaBut but;
        but.setGame(game.get());
        QCOMPARE(but.title(), QString("WAIT 3"));
        but.setShowed(true);
        // One millisecond short of a full second changes nothing; the next one brings the first
        // step down.
        Timers::advance(999);
        QCOMPARE(but.title(), QString("WAIT 3"));
        Timers::advance(1);
        QCOMPARE(but.title(), QString("WAIT 2"));
        Timers::advance(2000);
        QCOMPARE(but.title(), QString("ASK"));
        Timers::advance(2000);
        QCOMPARE(but.title(), QString("ASK"));
        auto* vic = qobject_cast<ZTGameModelVic*>(game.get());
        // Five seconds have passed since the button was shown, so 3 - 5 = -2: the count goes on
        // below 0 although the text no longer changes.
        QCOMPARE(vic->seconds(), -2);

        but.setShowed(false);
        QVERIFY(!but.isCounting());
        // A hidden button runs no timer, so these five seconds leave the record at -2.
        Timers::advance(5000);
        QCOMPARE(vic->seconds(), -2);

        // Set while the button is hidden: the count starts from this record's 2, with nothing left
        // over from the -2 of the one before.
        auto fresh = quiz(2);
        but.setGame(fresh.get());
        but.setShowed(true);
        QCOMPARE(but.title(), QString("WAIT 2"));
        Timers::advance(1000);
        QCOMPARE(but.title(), QString("WAIT 1"));
    }

    // The area follows the shown owner's game: a new record, its removal, another owner.
    void areaFollowsOwnersGame()
    {
        ZTDisplayStream area;
        QSignalSpy changed(&area, &ZTDisplayStream::gameChanged);
        // A static shared by all areas and set by plain assignment, so the property has to look up
        // the owner each time it is read.
        ZTDisplayStream::ownerUser = f.ann;
        QCOMPARE(area.property("ownerGame").value<QObject*>(), nullptr);
        f.ann->addGameFromFMS(QVariantMap{{"type", "casino_1"}, {"userId", f.ann->id()}});
        QVERIFY(qobject_cast<ZTGameModelCasino*>(area.property("ownerGame").value<QObject*>()));
        // Only a lower limit is fixed for the first change; the later checks compare with this
        // count.
        const int once = changed.size();
        QVERIFY(once >= 1);
        // Shared state changes but the game does not, so the notice must not raise gameChanged.
        ZTDisplayStream::isMouseOver = true;
        ZTDisplayStream::notifyShared();
        QCOMPARE(changed.size(), once);
        // An invalid variant in place of a record removes the user's game, and the area must
        // report that as a change.
        f.ann->addGameFromFMS(QVariant());
        QCOMPARE(area.property("ownerGame").value<QObject*>(), nullptr);
        QVERIFY(changed.size() > once);
        f.me->addGameFromFMS(QVariantMap{{"type", "vic_1"}, {"userId", f.me->id()}});
        ZTDisplayStream::ownerUser = f.me;
        QVERIFY(qobject_cast<ZTGameModelVic*>(area.property("ownerGame").value<QObject*>()));
        // Put back by hand because it is static and would outlast this test; the fixture's stop()
        // clears ownerUser itself.
        ZTDisplayStream::isMouseOver = false;
    }
};

QTEST_MAIN(TestGameControls)
#include "test_game_controls.moc"
