// Praise and complaint: the step by the giver's roles, the bounds of the shown reputation,
// the answers of "appendRec", the word forms, and the server's two recommendation pushes.

#include "unit/payment/paymentfixture.h"

#include "core/serverstate.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "payment/recpopups.h"
#include "payment/recutils.h"
#include "user/ztfametable.h"
#include "platform/clock/timers.h"

#include <QtTest>

// Follows praise and complaint from the rule that sets the size of a step, through the server's
// answer, to the counts, popups and chat lines that result. RecUtils works out the steps and sends
// the call, BlackMarketPopUp buys fame and recommendations for coins, and PaymentCallbacks takes
// the server's pushes. The tests answer recorded calls by hand and read the result from the own
// user, the other user and the room. Tests that need a chat room begin with startWithRoom(), while
// steps() only computes.
class TestPaymentRecs : public QObject
{
    Q_OBJECT
    PaymentFixture f;
    // Set by startWithRoom() and reset after each test. lineTexts() reads it unchecked, so only a
    // test with a room may call that.
    ChatRoom* room = nullptr;

    void startWithRoom()
    {
        f.start();
        // Has to follow f.start(), which sets a bundle for the same language.
        Str::setBundle("en", {{"you_have_marked_this_person_already", "marked"},
                              {"member_is_not_in_chat_now", "not in chat"},
                              {"praise_you_p", "%nick% praised +{0}"},
                              {"User_complained_on_you_p", "%nick% complained {0}"},
                              {"you_praised_p", "you praised +{0}"},
                              {"you_complained_p", "you complained {0}"}});
        // System lines reach the room through this hook, which is global and so is emptied again
        // in cleanup().
        AppHooks::get().addSystemMessage = &ChatSender::addSystemLine;
        room = new ChatRoom("GEN_en", "GEN_en", ZTChat::notifier());
        ZTChat::addRoom(room);
        ZTChat::selectRoom("GEN_en");
    }
    QStringList lineTexts() const
    {
        QStringList out;
        for (ZTChatMessage* m : room->messages())
            out << m->text;
        return out;
    }

private slots:
    void cleanup()
    {
        AppHooks::get().addSystemMessage = {};
        if (f.zt) // the step table needs no client
            f.stop();
        room = nullptr;
    }

    void steps_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("moderator");
        QTest::addColumn<bool>("crowned");
        QTest::addColumn<bool>("targetModerator");
        QTest::addColumn<int>("praise");
        QTest::addColumn<int>("complaint");
        // The ordinary giver is the one case where a complaint weighs double; the stronger steps
        // are the same size both ways.
        QTest::newRow("ordinary") << false << false << false << false << 1 << -2;
        QTest::newRow("moderator on a user") << false << true << false << false << 10 << -10;
        QTest::newRow("moderator on a moderator") << false << true << false << true << 1 << -2;
        QTest::newRow("queen or king") << false << false << true << false << 10 << -10;
        QTest::newRow("crowned moderator on a moderator") << false << true << true << true << 10 << -10;
        QTest::newRow("administrator") << true << false << false << false << 30 << -30;
        // The moderator's rank stops counting when the target is a moderator too: an administrator
        // who has it drops from 300 to 30, as a plain moderator drops from 10 to 1. A crown does
        // not depend on that, so the crowned moderator above keeps 10.
        QTest::newRow("administrator on a moderator") << true << true << false << true << 30 << -30;
        QTest::newRow("administrator and moderator") << true << true << false << false << 300 << -300;
        QTest::newRow("crowned administrator") << true << false << true << false << 300 << -300;
    }
    void steps()
    {
        QFETCH(bool, admin);
        QFETCH(bool, moderator);
        QFETCH(bool, crowned);
        QFETCH(bool, targetModerator);
        QFETCH(int, praise);
        QFETCH(int, complaint);
        const RecUtils::Giver giver{admin, moderator, crowned};
        QCOMPARE(RecUtils::step(true, giver, targetModerator), praise);
        QCOMPARE(RecUtils::step(false, giver, targetModerator), complaint);
    }

    // No step without recommendations left, while banned, or towards a user who is away.
    void noLocalStep()
    {
        f.start();
        f.me->setRecs(3);
        ServerState::instance()->setUserOnline(f.other->id(), true);
        QCOMPARE(RecUtils::localStep(true, f.me, f.other), 1);
        QCOMPARE(RecUtils::localStep(false, f.me, f.other), -2);
        // Each obstacle is removed before the next is set, so every 0 below has one cause alone:
        // no recommendations, then the ban, then the absent user.
        f.me->setRecs(0);
        QCOMPARE(RecUtils::localStep(true, f.me, f.other), 0);
        f.me->setRecs(3);
        f.me->setBanTime(5);
        QCOMPARE(RecUtils::localStep(true, f.me, f.other), 0);
        f.me->setBanTime(0);
        ServerState::instance()->setUserOnline(f.other->id(), false);
        QCOMPARE(RecUtils::localStep(true, f.me, f.other), 0);
    }

    void boundsAndWords()
    {
        f.start();
        f.zt->fameTable->importFromFMS({100, 300, 600, 1000, 1500, 2100, 2800, 3600, 4500, 5500, 6600, 7800, 9100});
        // Fame of 0 passes none of the table's thresholds and 100000000 passes them all, so these
        // are the lowest and the highest bound.
        QCOMPARE(RecUtils::getMaxRec(0), 250);
        QCOMPARE(RecUtils::getMaxRec(100000000), 900);
        // Both bounds can be reached, and a step is taken whole or not at all: 249 + 1 gives 250,
        // but 245 + 10 would be 255, so 245 stays. At the lower end 2 - 2 gives 0, while 1 - 2
        // would fall below it and leaves 1.
        QCOMPARE(RecUtils::stepped(249, 1, 250), 250);
        QCOMPARE(RecUtils::stepped(250, 1, 250), 250); // past the bound: unchanged, not clamped
        QCOMPARE(RecUtils::stepped(245, 10, 250), 245);
        QCOMPARE(RecUtils::stepped(1, -2, 250), 1);
        QCOMPARE(RecUtils::stepped(2, -2, 250), 0);

        Str::setLocaleChain({"en"});
        QCOMPARE(RecUtils::getRecWord(1), QString("1 recommendation"));
        // English makes 21 plural, whereas the Russian rule below puts it with 1.
        QCOMPARE(RecUtils::getRecWord(21), QString("21 recommendations"));
        QCOMPARE(RecUtils::getRecWord(0), QString("0 recommendations"));
        Str::setLocaleChain({"ru"});
        const QString one = QStringLiteral("рекомендация"), few = QStringLiteral("рекомендации"),
                      many = QStringLiteral("рекомендаций");
        for (int n : {1, 21})
            QCOMPARE(RecUtils::getRecWord(n), QString::number(n) + " " + one);
        for (int n : {2, 4, 22})
            QCOMPARE(RecUtils::getRecWord(n), QString::number(n) + " " + few);
        for (int n : {0, 5, 11, 20, 111})
            QCOMPARE(RecUtils::getRecWord(n), QString::number(n) + " " + many);
        Str::setLocaleChain({"en"});
    }

    // A guest sends nothing; an answer in the table is a refusal that changes no count; any
    // other is success: the step within bounds, then the own recommendations left.
    void answers()
    {
        startWithRoom();
        f.me->setRecs(4);
        f.other->setMyrecs(10);
        ServerState::instance()->setUserOnline(f.other->id(), true);

        RecUtils::appendRec(false, f.other);
        auto sent = f.chat->callsNamed("appendRec");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().args, (QVariantList{false, f.other->id()}));
        // Answers from 100 up carry the recommendations left: 103 - 100 = 3. The complaint takes 2
        // from the other user, 10 to 8.
        sent.first().onResult(103);
        QCOMPARE(f.other->myrecs(), 8);
        QCOMPARE(f.me->recs(), 3);

        // 2 closes every popup before its message.
        SharedPopups::aboutPro();
        QVERIFY(f.zt->popuper->currentPopup());
        f.chat->calls.clear();
        RecUtils::appendRec(true, f.other);
        f.chat->callsNamed("appendRec").first().onResult(2);
        QCOMPARE(f.popupText(), QString("marked"));
        f.zt->popuper->hide();
        QVERIFY(!f.zt->popuper->currentPopup());
        // A refusal touches neither count: both are as the complaint left them.
        QCOMPARE(f.other->myrecs(), 8);
        QCOMPARE(f.me->recs(), 3);

        f.chat->calls.clear();
        RecUtils::appendRec(true, f.other);
        f.chat->callsNamed("appendRec").first().onResult(4);
        QCOMPARE(f.popupText(), QString("not in chat"));
        f.zt->popuper->hide();

        // 100: none left.
        f.chat->calls.clear();
        RecUtils::appendRec(true, f.other);
        f.chat->callsNamed("appendRec").first().onResult(100);
        // The step is worked out while the own count is still 3. If the 0 from the answer were
        // stored first, no step would be allowed and 8 would not become 9.
        QCOMPARE(f.other->myrecs(), 9);
        QCOMPARE(f.me->recs(), 0);

        // With none left the call still goes; no step is taken on success.
        f.chat->calls.clear();
        RecUtils::appendRec(true, f.other);
        QCOMPARE(f.chat->callsNamed("appendRec").size(), 1);
        // The own count was 0 at this praise, so the other user stays at 9, but the answer still
        // sets the new count, 105 - 100 = 5.
        f.chat->callsNamed("appendRec").first().onResult(105);
        QCOMPARE(f.other->myrecs(), 9);
        QCOMPARE(f.me->recs(), 5);

        // A guest gets the log-in prompt and sends nothing.
        f.chat->calls.clear();
        f.me->setId("g12");
        RecUtils::appendRec(true, f.other);
        QVERIFY(f.chat->callsNamed("appendRec").isEmpty());
    }

    // The black market sends the input as a whole number, checks nothing, and turns the
    // answer into its message; success is counted as coins spent.
    void blackMarket()
    {
        f.start();
        Str::setBundle("en", {{"what_the_meaning_to_buy_zero", "zero"},
                              {"wrong_quantity", "wrong"},
                              {"you_have_maximum_reputation_for_your_level", "max"},
                              {"not_enough_coins", "no coins"}});
        // Text that is no number counts as 0, a fraction is cut off and not rounded, and a minus
        // sign is kept.
        QCOMPARE(BlackMarketPopUp::quantity(""), 0);
        QCOMPARE(BlackMarketPopUp::quantity("abc"), 0);
        QCOMPARE(BlackMarketPopUp::quantity("12.7"), 12);
        QCOMPARE(BlackMarketPopUp::quantity(" -3 "), -3);
        // Far beyond any integer type, so the conversion has to be limited; a plain cast could
        // give a negative number or zero.
        QVERIFY(BlackMarketPopUp::quantity("1e300") > 0);

        BlackMarketPopUp market;
        market.buyFame("12.7");
        auto sent = f.chat->callsNamed("buyFame");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().args.value(0).toLongLong(), 12);
        sent.first().onResult(4);
        // For fame 4 is the success. The 12 pieces are counted as 18 coins, 1.5 each.
        QCOMPARE(f.spent.last(), (QPair<QString, double>{"buy_fame", 18}));
        // An empty input still sends its call, with 0; the message about zero comes from the
        // answer 1.
        market.buyRec("");
        f.chat->callsNamed("buyRec").first().onResult(1);
        QCOMPARE(f.popupText(), QString("zero"));
        f.zt->popuper->hide();

        // The same number means different things to the two handlers: 3 is the full reputation for
        // recommendations but missing coins for fame, and missing coins are 4 for recommendations.
        // A number without a message shows nothing.
        const struct
        {
            bool rec;
            int result;
            const char* shown; // nullptr: nothing shown
        } answers[] = {{true, 2, "wrong"},  {true, 3, "max"},       {true, 4, "no coins"}, {true, 7, nullptr},
                       {false, 2, "wrong"}, {false, 3, "no coins"}, {false, 5, nullptr}};
        for (const auto& a : answers) {
            a.rec ? BlackMarketPopUp::onBuyRec(a.result, 1) : BlackMarketPopUp::onBuyFame(a.result, 1);
            // With no popup open the text is empty, which is what a null entry expects.
            QCOMPARE(f.popupText(), a.shown ? QString(a.shown) : QString());
            f.zt->popuper->hide();
        }
        // Recommendations succeed with 5, not 4, and cost 150 each here: 3 pieces are counted as
        // 450.
        QVERIFY(BlackMarketPopUp::onBuyRec(5, 3));
        QCOMPARE(f.spent.last(), (QPair<QString, double>{"buy_rec", 450}));
    }

    // The title's key follows the Russian rule in every language.
    void myRecTitle()
    {
        f.start();
        Str::setBundle("en", {{"you_have_recommendation", "one {0}"},
                              {"you_have_recommendations", "few {0}"},
                              {"you_have_recommendations2", "many {0}"}});
        QCOMPARE(PopUpMyRecAbout::titleFor(21), QString("one 21"));
        QCOMPARE(PopUpMyRecAbout::titleFor(3), QString("few 3"));
        QCOMPARE(PopUpMyRecAbout::titleFor(12), QString("many 12"));
        f.me->setRecs(4);
        // Built while the count is 4. Were the title worked out on reading, it would say "many 5"
        // after the change below.
        PopUpMyRecAbout about;
        f.me->setRecs(5);
        QCOMPARE(about.recTitle(), QString("few 4")); // worked out once
    }

    void pushes()
    {
        startWithRoom();
        PaymentCallbacks calls;
        f.me->setRecs(2);
        // The push carries the new total, not the gain; the line's options hold the difference, 5
        // - 2 = 3.
        calls.addRec(5);
        QCOMPARE(f.me->recs(), 5);
        QCOMPARE(room->messages().size(), 1);
        QCOMPARE(room->messages().last()->type, int(ZTChatMessage::CHANGE_REC));
        QCOMPARE(room->messages().last()->options.toInt(), 3);

        // The arguments are the change, the new reputation and the giver. The reputation is stored
        // even when no line is written.
        calls.appendRec(0, 77, "u2");
        QCOMPARE(f.me->myrecs(), 77);
        QCOMPARE(room->messages().size(), 1); // no change, no line
        calls.appendRec(3, 80, QVariant());
        QCOMPARE(f.me->myrecs(), 80);
        QCOMPARE(room->messages().size(), 1); // no giver, no line
        calls.appendRec(-2, 78, "");
        QCOMPARE(lineTexts().last(), QString("you complained -2"));

        calls.appendRec(1, 79, f.other->id());
        // The giver's nick has to come from the directory first, so the line appears late: the
        // clock is moved on to let the request go out, the answer is supplied, and the check waits
        // for the third line.
        Timers::advance(500);
        f.answerDirectory({{f.other->id(), {{"nick", "Ann"}}}});
        QTRY_COMPARE(room->messages().size(), 3);
        // The text keeps its %nick% mark, and the giver travels beside it in from.
        QCOMPARE(room->messages().last()->text, QString("%nick% praised +1"));
        QCOMPARE(room->messages().last()->from.data(), f.other);
        QCOMPARE(f.me->myrecs(), 79);
    }
};

QTEST_MAIN(TestPaymentRecs)
#include "test_payment_recs.moc"
