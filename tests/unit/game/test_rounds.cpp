// The round of the room on screen: the record built from a round object, the vote with its
// checks, its reply and the undo of a refusal, the server's "roundStart" and "roundMoney",
// the ticker that frees the vote, and a "getRoundInfo" reply that comes after the room.

#include "unit/game/gamefixture.h"

#include "core/roomnavigator.h"
#include "game/roundinfo.h"
#include "platform/clock/clock.h"
#include "translator/qntallymere.h"
#include "user/achievementmodel.h"

#include <QtTest>

// Drives Rounds and its RoundInfo record against a recording chat link and a clock the tests move
// by hand. init() starts the fixture and puts ann() on screen, a room that is not the user's own.
// A test then installs a record with setRound(), acts through a vote click, a server call or a
// tick, and reads the current record back. Votes stay unanswered until answerVote() plays a reply,
// so the state between click and reply can be checked as well. The text bundle, the event sink and
// the room id are static state, so init() sets them anew before a test runs.
class TestRounds : public QObject
{
    Q_OBJECT
    GameFixture f;
    // Events the sink received, as "category/action/value" with its unnamed arguments dropped.
    // init() empties the list, so a test sees only its own events.
    QStringList tracked;

    QString ann() const { return GameFixture::uid(2); }
    QList<RecordingLink::Call> votes() const { return f.chat->callsNamed("roundVote"); }
    RoundInfo* round() const { return Rounds::current(); }
    // Returns the record Rounds now holds rather than the pointer passed in, so a test looks at
    // what the client would use. Once a later round replaces it, a kept pointer is out of date and
    // round() has to be read again.
    RoundInfo* setRound(const QVariantMap& object)
    {
        Rounds::replace(new RoundInfo(object, f.zt.get()));
        return round();
    }
    // Gives the same reply to the votes still waiting. The calls are copied and the log cleared
    // before the first reply runs, so a call made by a reply handler stays in the log and cannot
    // disturb the loop, and an answered vote is not answered twice.
    void answerVote(const QVariant& reply)
    {
        const auto pending = votes();
        f.chat->calls.clear();
        for (const auto& c : pending)
            c.onResult(reply);
    }
    double achievement(const QString& kind) const { return f.me->achievements()->value(kind); }

private slots:
    void init()
    {
        // The fixture comes first: the lines below need f.me, and setRound() needs f.zt.
        f.start();
        // Only this key gets a text. The popup checks rely on other keys coming out as themselves,
        // such as "not_enough_coins".
        Str::setBundle("en", {{"cant_vote_for_youself", "not yourself"}});
        f.me->setAchievements(new AchievementModel({}, f.me));
        tracked.clear();
        Statistic::eventSink = [this](const QString& c, const QString& a, const QString&, double v, const QVariant&) {
            tracked << QString("%1/%2/%3").arg(c, a).arg(v);
        };
        RoomNavigator::setCurrentRoomId(ann());
    }
    void cleanup()
    {
        // The sink is static and its lambda holds this test object, so it is dropped before the
        // fixture stops; otherwise events of the shutdown would still be recorded.
        Statistic::eventSink = {};
        f.stop();
    }

    void fromRoundObject_data()
    {
        // The moments are offsets because the test sets the clock only after the row is chosen. In
        // "free", 0 expects a plain 0 rather than the present moment, and -1 expects NEVER.
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<qint64>("start"); // after now
        QTest::addColumn<qint64>("free"); // after now; -1 never
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<int>("needed");
        QTest::newRow("none") << QVariantMap{} << 0LL << 0LL << 0LL << 1;
        // The votes needed are RoundNum + 1: 2 gives 3, a missing number gives 1. A TimeLeft of 0
        // counts as missing, so the start is now.
        QTest::newRow("time left 0") << QVariantMap{{"TimeLeft", 0}, {"RoundNum", 2}} << 0LL << 0LL << 0LL << 3;
        // This row and the next fit start = now + TimeLeft - 180000: 90000 gives -90000, and
        // 270000.7 loses its fraction and gives 90000.
        QTest::newRow("half gone") << QVariantMap{{"TimeLeft", 90000}} << -90000LL << 0LL << 0LL << 1;
        QTest::newRow("future start") << QVariantMap{{"TimeLeft", 270000.7}} << 90000LL << 0LL << 0LL << 1;
        // The wait is the larger of 5000 and TimeToFreeVote + 1000: 500 makes 1500 and is raised
        // to 5000, while 4500 in the next row makes 5500.
        QTest::newRow("free floor") << QVariantMap{{"TimeToFreeVote", 500}, {"VoteCost", 20}} << 0LL << 5000LL << 20LL << 1;
        QTest::newRow("free plus a second") << QVariantMap{{"TimeToFreeVote", 4500}} << 0LL << 5500LL << 0LL << 1;
        // A price without a free moment means the vote never becomes free; with neither of them it
        // is free already, and the moment is 0.
        QTest::newRow("paid, never free") << QVariantMap{{"VoteCost", 40}} << 0LL << -1LL << 40LL << 1;
        QTest::newRow("zeros are absent")
            << QVariantMap{{"VoteCost", 0}, {"TimeToFreeVote", 0}, {"RoundNum", 0}} << 0LL << 0LL << 0LL << 1;
    }
    void fromRoundObject()
    {
        QFETCH(QVariantMap, object);
        QFETCH(qint64, start);
        QFETCH(qint64, free);
        QFETCH(qint64, cost);
        QFETCH(int, needed);
        // Far into the run: a 32-bit moment would have wrapped by now.
        Clock::setVirtualElapsed(40LL * 24 * 3600 * 1000);
        // Forty days are 3,456,000,000 ms, above the signed 32-bit limit of 2,147,483,647. The
        // moment is read before the record is built, and the exact comparisons below need the
        // clock to stand still in between.
        const qint64 now = Clock::elapsed();
        RoundInfo r(object);
        QCOMPARE(r.StartTime(), now + start);
        QCOMPARE(r.TimeToFreeVote(), free < 0 ? RoundInfo::NEVER : free == 0 ? 0 : now + free);
        QCOMPARE(r.VoteCost(), cost);
        QCOMPARE(r.VotesNeeded(), needed);
    }

    // The vote's checks, the call and what changes at once.
    void vote_data()
    {
        QTest::addColumn<int>("coins");
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<qint64>("costAfter");
        // An accepted click sets the next price to 20 * RoundNum: round 3 gives 60, round 1 gives
        // 20, round 0 gives 0. In this refused row costAfter is not compared, since the test
        // returns early.
        QTest::newRow("19 coins against 20") << 19 << QVariantMap{{"RoundNum", 1}, {"VoteCost", 20}} << false << 20LL;
        QTest::newRow("free with no coins") << 0 << QVariantMap{{"RoundNum", 3}} << true << 60LL;
        // Exactly the price is enough; only fewer coins are refused.
        QTest::newRow("paid with enough") << 20 << QVariantMap{{"RoundNum", 1}, {"VoteCost", 20}} << true << 20LL;
        QTest::newRow("round 0 prices 0") << 0 << QVariantMap{} << true << 0LL;
    }
    void vote()
    {
        QFETCH(int, coins);
        QFETCH(QVariantMap, object);
        QFETCH(bool, sent);
        QFETCH(qint64, costAfter);
        f.me->setMoney(coins);
        RoundInfo* r = setRound(object);
        const int held = r->VotesCollected();
        Rounds::onRateClick(r->VoteCost());
        QCOMPARE(votes().size(), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(f.popupText(), QString("not_enough_coins"));
            QCOMPARE(r->VotesCollected(), held);
            return;
        }
        // The call carries the room id alone. The count, the price and the free moment below have
        // already changed although no reply has come.
        QCOMPARE(votes().first().args, QVariantList{ann()});
        QCOMPARE(r->VotesCollected(), held + 1);
        QCOMPARE(r->VoteCost(), costAfter);
        QCOMPARE(r->TimeToFreeVote(), RoundInfo::NEVER);
    }

    void guestVoteSendsNothing()
    {
        // An empty id makes the user a guest. The price clicked is 0, so a lack of coins cannot be
        // what stops the vote.
        f.me->setId(QString());
        setRound({{"RoundNum", 1}});
        Rounds::onRateClick(0);
        QVERIFY(votes().isEmpty());
        QCOMPARE(round()->VotesCollected(), 0);
    }

    // The reply's price and free moment count only for the room on screen.
    void voteTaken()
    {
        RoundInfo* r = setRound({{"RoundNum", 1}, {"VoteCost", 20}});
        Rounds::onRateClick(20);
        const qint64 now = Clock::elapsed();
        answerVote(QVariantMap{{"RoundOwner", ann()}, {"VoteCost", 40}, {"TimeToFreeVote", 500}});
        QCOMPARE(r->VoteCost(), 40LL);
        // The reply's free moment is taken as it is, now + 500, without the 5000 floor that the
        // constructor applies to the same field.
        QCOMPARE(r->TimeToFreeVote(), now + 500);
        QCOMPARE(achievement(AchievementModel::SENDED_LIKES), 1.0);
        // The event carries the price that was paid, 20, not the next price of 40 from the reply.
        QCOMPARE(tracked, QStringList{"coins_spent/round_vote/20"});

        Rounds::onRateClick(40);
        answerVote(QVariantMap{{"RoundOwner", ann()}, {"VoteCost", 40}});
        QCOMPARE(r->TimeToFreeVote(), RoundInfo::NEVER);

        Rounds::onRateClick(40);
        answerVote(QVariantMap{{"RoundOwner", GameFixture::uid(5)}, {"VoteCost", 7}, {"TimeToFreeVote", 500}});
        // The click had set the price to 20 * 1, and the 7 for the other room is ignored. The vote
        // itself still counts as a sent like, hence 3 below.
        QCOMPARE(r->VoteCost(), 20LL);
        QCOMPARE(r->TimeToFreeVote(), RoundInfo::NEVER);
        QCOMPARE(achievement(AchievementModel::SENDED_LIKES), 3.0);
    }

    // A refusal puts the click's changes back unless something newer came; each code shows
    // its popup.
    void voteRefused_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("popup");
        QTest::newRow("2 no coins") << QVariant(2) << "not_enough_coins";
        QTest::newRow("3 own room") << QVariant(3) << "not yourself";
        // Not a popup text but a marker: for this row the test only checks that some popup is
        // open.
        QTest::newRow("4 guest") << QVariant(4) << "PopUpGuest";
        QTest::newRow("5 quiet") << QVariant(5) << "";
    }
    void voteRefused()
    {
        QFETCH(QVariant, reply);
        QFETCH(QString, popup);
        // The price of 10 differs from the 40 that the click computes for round 2, so a restored
        // price can be told from a recomputed one.
        RoundInfo* r = setRound({{"RoundNum", 2}, {"VotesCollected", 1}, {"TimeToFreeVote", 500}, {"VoteCost", 10}});
        const qint64 free = r->TimeToFreeVote();
        Rounds::onRateClick(10);
        QCOMPARE(r->VotesCollected(), 2);
        answerVote(reply);
        QCOMPARE(r->VotesCollected(), 1);
        QCOMPARE(r->VoteCost(), 10LL);
        QCOMPARE(r->TimeToFreeVote(), free);
        if (popup == "PopUpGuest")
            QVERIFY(f.zt->popuper->currentPopup());
        else
            QCOMPARE(f.popupText(), popup);

        // The server's count came between the click and the refusal: it stays.
        f.zt->popuper->hideAll();
        Rounds::onRateClick(10);
        Rounds::roundMoney({{"RoundOwner", ann()}, {"VotesCollected", 5}});
        answerVote(reply);
        QCOMPARE(r->VotesCollected(), 5);
        // The undo is dropped as a whole: the newer count of 5 also leaves the click's price of 40
        // in place instead of going back to 10.
        QCOMPARE(r->VoteCost(), 40LL);
    }

    void roundMoney_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("votes");
        QTest::addColumn<int>("held");
        // The held count is 5. A total only raises it, so 3 is ignored and 6 is taken, except 0,
        // which resets it.
        QTest::newRow("smaller keeps") << "ann" << 3 << 5;
        QTest::newRow("zero resets") << "ann" << 0 << 0;
        QTest::newRow("larger takes") << "ann" << 6 << 6;
        QTest::newRow("another room") << "other" << 6 << 5;
    }
    void roundMoney()
    {
        QFETCH(QString, owner);
        QFETCH(int, votes);
        QFETCH(int, held);
        setRound({{"VotesCollected", 5}});
        const QString id = owner == "ann" ? ann() : GameFixture::uid(7);
        QVERIFY(f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", id}, {"VotesCollected", votes}}}));
        QCOMPARE(round()->VotesCollected(), held);
        // Only the owner's own client counts his received likes.
        QCOMPARE(achievement(AchievementModel::RECEIVED_LIKES), 0.0);
    }

    void roundMoneyForTheOwner()
    {
        QVERIFY(f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", f.me->id()}, {"VotesCollected", 1}}}));
        QCOMPARE(achievement(AchievementModel::RECEIVED_LIKES), 0.0); // no round yet
        // The like is counted only with the own room on screen and a round present, so both are
        // set before the same message is sent again.
        RoomNavigator::setCurrentRoomId(f.me->id());
        setRound({});
        QVERIFY(f.serverCall("roundMoney", {QVariantMap{{"RoundOwner", f.me->id()}, {"VotesCollected", 1}}}));
        QCOMPARE(achievement(AchievementModel::RECEIVED_LIKES), 1.0);
        QCOMPARE(round()->VotesCollected(), 1);
    }

    void roundStart()
    {
        RoundInfo* first = setRound({{"RoundNum", 1}});
        // Created after setRound(), so it misses that replacement. The two signals expected at the
        // end come from the accepted messages; the one for another room must emit none.
        QSignalSpy replaced(Rounds::instance(), &Rounds::currentChanged);
        QVERIFY(f.serverCall("roundStart", {QVariantMap{{"RoundOwner", GameFixture::uid(7)}, {"RoundNum", 9}}}));
        QCOMPARE(round(), first);
        QVERIFY(f.serverCall("roundStart", {QVariantMap{{"RoundOwner", ann()}, {"RoundNum", 4}}}));
        QCOMPARE(round()->RoundNum(), 4);
        // With no room on screen there is no owner to compare with, and the round of a foreign
        // room is accepted.
        RoomNavigator::setCurrentRoomId(QString());
        QVERIFY(f.serverCall("roundStart", {QVariantMap{{"RoundOwner", GameFixture::uid(7)}, {"RoundNum", 9}}}));
        QCOMPARE(round()->RoundNum(), 9);
        QCOMPARE(replaced.size(), 2);
    }

    // The ticker frees the vote once its moment has strictly passed; never in the own room.
    void tickerFreesTheVote()
    {
        RoundInfo* r = setRound({{"VoteCost", 20}, {"TimeToFreeVote", 500}});
        // The constructor raised the 500 to 5000, so this lands exactly on the free moment, where
        // the price must still hold; one millisecond more frees the vote.
        Timers::advance(5000);
        Rounds::tick();
        QCOMPARE(r->VoteCost(), 20LL);
        Timers::advance(1);
        Rounds::tick();
        QCOMPARE(r->VoteCost(), 0LL);

        RoomNavigator::setCurrentRoomId(f.me->id());
        r = setRound({{"VoteCost", 20}, {"TimeToFreeVote", 500}});
        // Twice the wait of 5000, so only the own room can be what keeps the price.
        Timers::advance(10000);
        Rounds::tick();
        QCOMPARE(r->VoteCost(), 20LL);
    }

    void lateRoundInfoIsDropped()
    {
        setRound({{"RoundNum", 1}});
        bool done = false;
        f.chat->calls.clear();
        RoundInfo::load(ann(), [&done] { done = true; });
        auto pending = f.chat->callsNamed("getRoundInfo");
        QCOMPARE(pending.size(), 1);
        // The room changes while the request is open, so the reply must neither replace the round
        // nor run the callback.
        RoomNavigator::setCurrentRoomId(GameFixture::uid(3));
        pending.first().onResult(QVariantMap{{"RoundNum", 8}});
        QVERIFY(round()->RoundNum() != 8);
        QVERIFY(!done);

        f.chat->calls.clear();
        // The same reply for the room on screen is applied, which shows that the drop above came
        // from the room and not from the reply.
        RoundInfo::load(GameFixture::uid(3), [&done] { done = true; });
        f.chat->callsNamed("getRoundInfo").last().onResult(QVariantMap{{"RoundNum", 8}});
        QCOMPARE(round()->RoundNum(), 8);
        QVERIFY(done);
    }
};

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestRounds)
#include "test_rounds.moc"
