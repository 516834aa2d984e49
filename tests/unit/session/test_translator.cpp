/*
 * Follows the chat session from connecting to the reply for a single message. ZTTranslator,
 * reached as f.zt->connector, opens the chat and directory links, retries on failure and queues
 * calls while the link is down; ChatSender and Moderation send through it and turn result codes
 * into popups, system lines or changes to the shown messages. The fixture's links only record
 * opens and calls, so a test plays the server: succeed, fail or reject moves the link, and
 * onResult answers a call. Delays run on the Timers clock and pass only when advanced.
 */
#include "layout/chat/chatsender.h"
#include "moderation/moderation.h"
#include "sessionfixture.h"
#include "app/layout/ztlayoutconnect.h"

#include "app/layout/popup/popupsystem.h"
#include "core/roomnavigator.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/ztchatmessage.h"
#include "user/achievementmodel.h"

class TestTranslator : public QObject
{
    Q_OBJECT
    SessionFixture f;
    static QString uid(int n) { return SessionFixture::uid(n); }

    // Registering the room lets code that knows only its id find it. It does not select the room;
    // a test that needs a current room calls selectRoom as well.
    ChatRoom* room(const QString& id)
    {
        auto* r = new ChatRoom(id, id, ZTChat::notifier());
        ZTChat::addRoom(r);
        return r;
    }

private slots:
    void init()
    {
        // Connecting and logging in are separate steps: both links are up after init, but a test
        // that sends as a user still calls logInAs.
        f.setUp({"mode=test", "i=s2"});
        f.chat->succeed();
        f.directory->succeed();
        // A successful connection makes a call of its own (see successAsksForBandwidth); clearing
        // lets the tests count from zero.
        f.chat->calls.clear();
    }
    void cleanup() { f.tearDown(); }

    void connectAddressAndArguments()
    {
        f.zt->config->compUID = "comp";
        f.zt->config->setSessionId("sid-7");
        f.zt->connector->connectTo("chat.test/kite7/s2");
        const auto& open = f.chat->opens.last();
        // The address comes without a scheme; the first choice is the encrypted one.
        QCOMPARE(open.first, QUrl("rtmpe://chat.test/kite7/s2"));
        QCOMPARE(open.second, (QVariantList{2, "comp", "base", "test", QString(), QString(), "sid-7"}));
        // The directory link uses the same instance, s2, with _userloader added to the application
        // name, but its own host and the plain scheme.
        QCOMPARE(f.directory->opens.last().first.toString(), QString("rtmp://127.0.0.1/kite7_userloader/s2"));
    }

    void successAsksForBandwidth()
    {
        f.chat->succeed();
        QCOMPARE(f.chat->callsNamed("checkBandwidth").size(), 1);
        // Sent without a result handler, so nothing waits for an answer.
        QVERIFY(!f.chat->callsNamed("checkBandwidth").first().onResult);
    }

    // Attempts 1-3 encrypted, 4-12 tunnelled, 5000 ms apart; the twelfth failure gives up.
    void reconnectSequence()
    {
        QList<QUrl> urls;
        QList<QUrl> dirUrls;
        int chatOpens = f.chat->opens.size();
        f.chat->fail();
        for (int attempt = 1; attempt <= 12; ++attempt) {
            // One millisecond before the delay ends nothing may happen; the next one opens the
            // link, exactly once.
            Timers::advance(4999);
            QCOMPARE(f.chat->opens.size(), chatOpens);
            Timers::advance(1);
            QCOMPARE(f.chat->opens.size(), ++chatOpens);
            urls.append(f.chat->opens.last().first);
            // The directory is reopened along with the chat link, so both lists grow by one for
            // each attempt.
            dirUrls.append(f.directory->opens.last().first);
            QVERIFY(f.popupText().isEmpty());
            // The failure of this attempt starts the delay of the next one; after the twelfth it
            // brings the popup.
            f.chat->fail();
        }
        for (int i = 0; i < 12; ++i) {
            // Index 0 to 2 are attempts 1 to 3. From the fourth on both links change to their
            // tunnelled scheme, with the chat link still encrypted.
            QCOMPARE(urls.at(i).scheme(), QString(i < 3 ? "rtmpe" : "rtmpte"));
            QCOMPARE(dirUrls.at(i).scheme(), QString(i < 3 ? "rtmp" : "rtmpt"));
        }
        QCOMPARE(f.popupText(), QString("try_to_refresh_page_or_visit_later"));
        // Nothing is queued behind the popup on screen, so giving up was reported once.
        QCOMPARE(f.zt->popuper->queueLength(), 0);
        // Given up, the session goes on trying, without a second popup: 5 s growing to 30 s.
        for (int late = 0; late < 6; ++late) {
            // With 1.0 this is the longest delay for the step. The real one is varied between half
            // of it and all of it: nothing opens before step / 2, and by the end exactly one open
            // has happened.
            const qint64 step = LateRetry::delayFor(late, 1.0);
            Timers::advance(step / 2 - 1);
            QCOMPARE(f.chat->opens.size(), chatOpens);
            Timers::advance(step / 2 + 1);
            QCOMPARE(f.chat->opens.size(), ++chatOpens);
            f.chat->fail();
            QCOMPARE(f.zt->popuper->queueLength(), 0);
        }
        // The longest delay there is, so the next try must fall within it.
        Timers::advance(LateRetry::MAX_DELAY);
        QCOMPARE(f.chat->opens.size(), ++chatOpens);
        // The network is back: the session is up, the popup gone, and no more late tries.
        f.chat->succeed();
        QVERIFY(f.popupText().isEmpty());
        QCOMPARE(f.zt->connector->reconnecter().count(), 0);
        // Six times the longest late delay: a timer left running after the success would have
        // opened the link again.
        Timers::advance(180000);
        QCOMPARE(f.chat->opens.size(), chatOpens);
    }

    // A network failure reports a transport error and then "Failed": one step, one popup.
    void transportErrorAndFailureAreOneStep()
    {
        int chatOpens = f.chat->opens.size();
        // Thirteen rounds: the loss of the first connection, then the failures of twelve attempts.
        for (int attempt = 0; attempt <= 12; ++attempt) {
            emit f.chat->transportError("network unreachable");
            // The transport error alone already leads to the connect screen, before the failure is
            // reported.
            QCOMPARE(f.zt->currentState(), ZT::CONNECT);
            f.chat->fail();
            if (attempt == 12)
                break;
            Timers::advance(5000);
            QCOMPARE(f.chat->opens.size(), ++chatOpens);
            // If both reports counted, the number would run ahead of the attempts and the session
            // would give up early.
            QCOMPARE(f.zt->connector->reconnecter().count(), attempt + 1);
        }
        QCOMPARE(f.popupText(), QString("try_to_refresh_page_or_visit_later"));
        QCOMPARE(f.zt->popuper->queueLength(), 0);
    }

    // The give-up popup's button starts a fresh cycle of twelve tries at once.
    void giveUpButtonStartsAFreshCycle()
    {
        // The first failure and twelve lost attempts use up the cycle, which brings the popup.
        f.chat->fail();
        for (int attempt = 1; attempt <= 12; ++attempt) {
            Timers::advance(5000);
            f.chat->fail();
        }
        // The cast gives null if another kind of popup, or none, is showing.
        auto* popup = qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup());
        QVERIFY(popup);
        const int opens = f.chat->opens.size();
        popup->okClick();
        // The click opens the link without the 5 s delay and does not count as a retry, so the
        // scheme starts from the encrypted one again.
        QCOMPARE(f.chat->opens.size(), opens + 1);
        QCOMPARE(f.chat->opens.last().first.scheme(), QString("rtmpe"));
        QCOMPARE(f.zt->connector->reconnecter().count(), 0);
        f.chat->fail();
        Timers::advance(5000);
        // The next failure is followed by an ordinary retry after 5 s instead of another popup.
        QCOMPARE(f.chat->opens.size(), opens + 2);
        QVERIFY(f.popupText().isEmpty());
    }

    // Calls made while the link is down wait for it, in order; those that cannot go fail.
    void callsWaitForTheLink()
    {
        f.chat->fail();
        QStringList replies;
        QStringList failures;
        // The handlers run after this lambda has returned, so they keep their own copy of the name
        // and refer only to the lists.
        auto call = [&](const QString& name) {
            f.zt->connector->call(
                name, [&replies, name](const QVariant&) { replies << name; }, {name},
                [&failures, name](const QVariant& info) {
                failures << name + ":" + info.toMap().value("code").toString();
                });
        };
        call("first");
        Timers::advance(4000);
        call("second");
        // Nothing was tried on the closed link; both calls sit in the queue.
        QVERIFY(f.chat->refused.isEmpty());
        QCOMPARE(f.zt->connector->queuedCalls(), 2);
        // With the 4000 ms above this makes the 5 s after which the link is opened again.
        Timers::advance(1000);
        f.chat->succeed();
        QCOMPARE(f.zt->connector->queuedCalls(), 0);
        // Index 0 is the bandwidth check sent on success; the waiting calls follow in the order
        // they were made.
        QCOMPARE(f.chat->calls.value(1).name, QString("first"));
        QCOMPARE(f.chat->calls.value(2).name, QString("second"));
        // Answering one call reaches its own handler and not that of the other.
        f.chat->calls.value(1).onResult(1);
        QCOMPARE(replies, QStringList{"first"});

        // Down again: a call waits at most 30 s, then fails with a reason.
        f.chat->fail();
        call("third");
        // Attempts to reconnect go on meanwhile, but none succeeds, so the age of the call
        // decides.
        Timers::advance(29999);
        QVERIFY(failures.isEmpty());
        Timers::advance(1);
        QCOMPARE(failures, QStringList{"third:NetConnection.Call.Failed"});
        // The error text names the call that was given up.
        QVERIFY(ZT::lastError().contains("\"third\""));
        // Stopping the session fails what waits at once.
        call("fourth");
        f.zt->connector->stop();
        // No clock step in between: stop fails the queue itself instead of leaving it to the
        // time-out.
        QCOMPARE(failures.last(), QString("fourth:NetConnection.Call.Failed"));
        QVERIFY(f.chat->refused.isEmpty());
    }

    void successResetsTheCount()
    {
        f.chat->fail();
        Timers::advance(5000);
        f.chat->fail();
        Timers::advance(5000);
        QCOMPARE(f.zt->connector->reconnecter().count(), 2);
        f.chat->succeed();
        // Without the reset, separate short outages would add up to the twelve that make the
        // session give up.
        QCOMPARE(f.zt->connector->reconnecter().count(), 0);
        f.chat->fail();
        Timers::advance(5000);
        QCOMPARE(f.chat->opens.last().first.scheme(), QString("rtmpe"));
    }

    void banRejectionDoesNotRetry()
    {
        const int opens = f.chat->opens.size();
        // Starting from NORMAL shows that the rejection itself brings the connect screen back.
        f.zt->setCurrentState(ZT::NORMAL);
        f.chat->reject("ban");
        // Long enough for all twelve ordinary attempts, had the ban been treated like a failure.
        Timers::advance(60000);
        QCOMPARE(f.chat->opens.size(), opens);
        QCOMPARE(f.zt->currentState(), ZT::CONNECT);
        QCOMPARE(f.zt->connectLayout->titleKey(), QString("you_are_banned_in_city"));
        f.chat->reject("other");
        // Any other reason given here is handled as a lost connection, with a retry after 5 s.
        Timers::advance(5000);
        QCOMPARE(f.chat->opens.size(), opens + 1);
    }

    void stopRemovesListeners()
    {
        const int opens = f.chat->opens.size();
        // A current room is set first, so that its clearing by stop can be seen.
        RoomNavigator::setCurrentRoomId("r_1");
        f.zt->connector->stop();
        QVERIFY(RoomNavigator::currentRoomId().isEmpty());
        QVERIFY(!f.directory->connected);
        // The link may still report after stop; with the listeners gone that must not start a
        // reconnect.
        f.chat->fail();
        Timers::advance(60000);
        QCOMPARE(f.chat->opens.size(), opens);
    }

    void keysRunFromTwo()
    {
        f.logInAs(uid(1));
        ChatSender::sendMessage("GEN_ru", "a", nullptr, false);
        ChatSender::sendMessage("GEN_ru", "b", nullptr, false);
        const auto c = f.chat->callsNamed("sendMessage");
        QCOMPARE(c.size(), 2);
        // The third argument is the key of the message, raised by one for each send; the first one
        // is 2.
        QCOMPARE(c.at(0).args.value(2).toInt(), 2);
        QCOMPARE(c.at(1).args.value(2).toInt(), 3);
        const QVariantMap msg = c.at(0).args.value(1).toMap();
        QCOMPARE(msg.value("text").toString(), QString("a"));
        QCOMPARE(msg.value("fromId").toString(), uid(1));
        // Without an addressee the fields are left out altogether, not sent as empty or false.
        QVERIFY(!msg.contains("toId"));
        QVERIFY(!msg.contains("priv"));
    }

    void privateNeedsTenCoins_data()
    {
        QTest::addColumn<int>("money");
        QTest::addColumn<bool>("sent");
        QTest::newRow("9 coins") << 9 << false;
        QTest::newRow("10 coins") << 10 << true;
    }
    void privateNeedsTenCoins()
    {
        QFETCH(int, money);
        QFETCH(bool, sent);
        f.logInAs(uid(1), money);
        ChatRoom* r = room("GEN_ru");
        ZTUser* to = PoolUsers::getUserById(uid(2));
        ChatSender::sendMessage("GEN_ru", "hi", to, true);
        // The price is checked before sending: with 9 coins there is neither a call nor an echo,
        // only a popup.
        QCOMPARE(f.chat->callsNamed("sendMessage").size(), sent ? 1 : 0);
        QCOMPARE(r->messages().size(), sent ? 1 : 0);
        QCOMPARE(f.popupText().isEmpty(), sent);
        if (sent) {
            const QVariantMap msg = f.chat->callsNamed("sendMessage").first().args.value(1).toMap();
            QCOMPARE(msg.value("toId").toString(), uid(2));
            QCOMPARE(msg.value("priv").toBool(), true);
            // Writing to someone privately puts them at the front of the recent contacts.
            QCOMPARE(FamiliarManager::familiars.value(0), uid(2));
        }
    }

    // The echo shows at once; the reply gives it the server's id; the delay follows the room
    // current when the reply comes.
    void echoAndDelay_data()
    {
        QTest::addColumn<QString>("roomAtReply");
        QTest::addColumn<int>("delay");
        QTest::newRow("general at reply") << "GEN_ru" << 20;
        QTest::newRow("other at reply") << "r_5" << 5;
    }
    void echoAndDelay()
    {
        QFETCH(QString, roomAtReply);
        QFETCH(int, delay);
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        room("r_5");
        ZTChat::selectRoom("GEN_ru");
        TimeUtils::setServerTime(1000);
        bool resetInput = false;
        QObject scope; // the notifier outlives this function's flag
        connect(ZTChat::notifier(), &ZTChat::resetInputRequested, &scope, [&] { resetInput = true; });
        ChatSender::sendMessage("GEN_ru", "hello", nullptr, false);
        QVERIFY(resetInput);
        QCOMPARE(gen->messages().size(), 1);
        ZTChatMessage* echo = gen->messages().first();
        QCOMPARE(echo->text, QString("hello"));
        // QCOMPARE needs the same type on both sides, hence the cast to the base class.
        QCOMPARE(echo->from.data(), static_cast<ZTUser*>(f.zt->me));
        // The room changes between sending and the reply; the row shows that the delay is taken
        // from the later one.
        ZTChat::selectRoom(roomAtReply);
        f.chat->callsNamed("sendMessage").first().onResult(QVariantMap{{"key", 2}, {"time", 1735189200123.0}});
        // The time arrives as a floating-point number, and the id must be its plain digits,
        // without an exponent or a fraction.
        QCOMPARE(echo->messageId(), QString("1735189200123"));
        QCOMPARE(ZTChat::buffer()->restTime(), delay);
        // The room finds the message under its new id, so its lookup follows the change.
        QVERIFY(gen->findMessage("1735189200123"));
    }

    void refusalsTakeTheEchoBack_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::newRow("1 no coins") << 1 << "not_enough_coins_to_send_this_message";
        QTest::newRow("21 guest") << 21 << "PopUpNeedAuth";
        QTest::newRow("23 no coins") << 23 << "not_enough_coins";
        QTest::newRow("25 recommendations") << 25 << "PopUpNeedMoreRec";
    }
    void refusalsTakeTheEchoBack()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        ChatSender::sendMessage("GEN_ru", "x", nullptr, false);
        QCOMPARE(gen->messages().size(), 1);
        // A plain number as the result is a refusal; an accepted message is answered with a map
        // holding the key and the time.
        f.chat->callsNamed("sendMessage").first().onResult(code);
        QCOMPARE(gen->messages().size(), 0);
        QCOMPARE(f.popupText(), popup);
        // A refused message costs no waiting time, so the user can try again at once.
        QCOMPARE(ZTChat::buffer()->restTime(), 0);
    }

    // Other codes are refusals as well (40: a sender that is not the session's user).
    void otherCodesRefuseWithALine()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        ChatSender::sendMessage("GEN_ru", "x", nullptr, false);
        f.chat->callsNamed("sendMessage").first().onResult(40);
        // Still one message, but another one: the echo is gone and a system line has taken its
        // place.
        QCOMPARE(gen->messages().size(), 1);
        QCOMPARE(gen->messages().first()->type, ZTChatMessage::MSG_SYSTEM);
        QCOMPARE(gen->messages().first()->text, QString("message_not_sent"));
        QVERIFY(f.popupText().isEmpty());
    }

    // A line typed while the link is down waits for it; when it cannot go, its text is back
    // in the input the user types into, and a line says why.
    void unsentLineGoesBackToTheInput()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        ZTChatInput input;
        f.chat->fail();
        input.setText("typed in the outage");
        // Sent means taken over for sending, not delivered: the input empties and the echo shows
        // even though the link is down.
        QCOMPARE(input.sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(input.text().isEmpty());
        QCOMPARE(gen->messages().size(), 1);
        // Nothing reconnects in this time, so the queued call fails and the sender takes the echo
        // back.
        Timers::advance(ZTTranslator::QUEUE_TIMEOUT);
        QCOMPARE(input.text(), QString("typed in the outage"));
        QCOMPARE(gen->messages().size(), 1);
        QCOMPARE(gen->messages().first()->text, QString("message_not_sent_no_connection"));
    }

    // A call into a link that froze or dropped never answers: after the time-out the line
    // is given back (or, when something new was typed, stays on screen with the notice);
    // an answer that comes after all shows the line and lets go of the input.
    void lineWithoutAnAnswerIsGivenBack_data()
    {
        QTest::addColumn<bool>("typedSince");
        QTest::addColumn<bool>("answeredLate");
        QTest::newRow("back to the input") << false << false;
        QTest::newRow("typed since: the line stays") << true << false;
        QTest::newRow("answered after the time-out") << false << true;
    }
    void lineWithoutAnAnswerIsGivenBack()
    {
        QFETCH(bool, typedSince);
        QFETCH(bool, answeredLate);
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        ZTChatInput input;
        input.setText("into the silence");
        QCOMPARE(input.sendMessage(false), int(ZTChatInput::Sent));
        QCOMPARE(f.chat->callsNamed("sendMessage").size(), 1);
        // Text the user has begun since then must not be overwritten by the returned line.
        if (typedSince)
            input.setText("next one");
        // The call did go out over a link that is up; here it is the missing reply that runs into
        // the time-out, not the queue.
        Timers::advance(ChatSender::SEND_REPLY_TIMEOUT_MS - 1);
        QCOMPARE(gen->messages().size(), 1);
        Timers::advance(1);
        QStringList texts;
        for (ZTChatMessage* m : gen->messages())
            texts << m->text;
        if (typedSince) {
            QCOMPARE(input.text(), QString("next one"));
            // The echo is then the only copy of the text, so it stays and the notice comes after
            // it.
            QCOMPARE(texts, QStringList({"into the silence", "message_not_sent_no_connection"}));
            return;
        }
        QCOMPARE(input.text(), QString("into the silence"));
        QCOMPARE(texts, QStringList({"message_not_sent_no_connection"}));
        if (!answeredLate)
            return;
        // The server did take the message. Leaving the text in the input would invite sending it
        // twice, so the input is emptied and the line returns below the notice.
        f.chat->callsNamed("sendMessage").first().onResult(QVariantMap{{"key", 2}, {"time", 1735000000000.0}});
        QVERIFY(input.text().isEmpty());
        QCOMPARE(gen->messages().size(), 2);
        QCOMPARE(gen->messages().last()->text, QString("into the silence"));
    }

    void addresseeOfflineLine()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        ZTUser* to = PoolUsers::getUserById(uid(2));
        to->setNick("Bob");
        ChatSender::sendMessage("GEN_ru", "x", to, false);
        f.chat->callsNamed("sendMessage").first().onResult(26);
        QCOMPARE(gen->messages().size(), 1);
        ZTChatMessage* line = gen->messages().first();
        QCOMPARE(line->type, ZTChatMessage::MSG_SYSTEM);
        // The text ends in a placeholder, and the options carry the entry of the same name that
        // belongs to it.
        QVERIFY(line->text.endsWith("%link%"));
        QVERIFY(line->options.toMap().contains("link"));
    }

    void addresseeOfflineWithoutRoomAddsNothing()
    {
        f.logInAs(uid(1));
        ZTChat::selectRoom(QString());
        // Neither a selected nor a registered room exists here, so the notice has nowhere to go.
        ChatSender::sendMessage("nowhere", "x", PoolUsers::getUserById(uid(2)), false);
        f.chat->callsNamed("sendMessage").first().onResult(26);
        // ChatRoom::empty() is reached without any id, so a line added to it would not belong to a
        // conversation.
        QVERIFY(ChatRoom::empty()->messages().isEmpty());
    }

    // The line changes only when the server accepts; a refusal leaves it and says why.
    void deleteWaitsForTheServer()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        auto* m = ZTChatMessage::createFromFMS({{"text", "t"}, {"time", 55.0}}, nullptr, nullptr);
        gen->addMessage(m);
        ChatSender::deleteMessage(m);
        const auto c = f.chat->callsNamed("removeMessage");
        QCOMPARE(c.size(), 1);
        // The message is named by its room and its time, which goes out as a whole number although
        // it came in as 55.0.
        QCOMPARE(c.first().args, (QVariantList{"GEN_ru", qint64(55)}));
        // The request is out but unanswered, so the line is untouched.
        QCOMPARE(gen->messages().first()->type, int(ZTChatMessage::NORMAL));
        c.first().onResult(2);
        QCOMPARE(f.popupText(), QString("remove_message_error"));
        QCOMPARE(gen->messages().first()->text, QString("t"));

        ChatSender::deleteMessage(m);
        // The refused request is still in the list, so last() picks the second one. Here 0 means
        // accepted, while for a ban it is 1.
        f.chat->callsNamed("removeMessage").last().onResult(0);
        QCOMPARE(gen->messages().first()->type, int(ZTChatMessage::MSG_SYSTEM));
    }

    void banResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::newRow("2") << 2 << "this_user_banned_already";
        QTest::newRow("3") << 3 << "not_enough_coins";
        QTest::newRow("4") << 4 << "sorry_an_error_happened";
        QTest::newRow("5") << 5 << "cant_ban_yourself";
        QTest::newRow("6") << 6 << "cant_ban_admin";
        QTest::newRow("7") << 7 << "you_are_banned_and_cant_ban";
        QTest::newRow("8") << 8 << "PopUpNeedAuth";
        QTest::newRow("10") << 10 << "ban_more_than_two_days_not_allowed";
        QTest::newRow("12") << 12 << "member_is_not_in_chat_now";
        // An unknown code shows nothing.
        QTest::newRow("99") << 99 << "";
    }
    void banResults()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        // 1000 coins get the ban past the check of the own coins, so that the server's code
        // decides the outcome.
        f.logInAs(uid(1), 1000);
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        Moderation::ban(500, PoolUsers::getUserById(uid(2)), 2, false);
        f.chat->callsNamed("ban").first().onResult(code);
        QCOMPARE(f.popupText(), popup);
    }

    void acceptedBanCountsTowardsTheAchievement()
    {
        ZTUserMe* me = f.logInAs(uid(1), 1000);
        // The counter starts at 600, so the sum shows that the price is added and does not replace
        // it.
        me->setAchievements(new AchievementModel({{"ban_money", 600}}, me));
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        PoolUsers::getUserById(uid(2))->setMyrecs(60); // 500 * 60 / 60, and 10 % more
        Moderation::ban(500, PoolUsers::getUserById(uid(2)), 2, false);
        f.chat->callsNamed("ban").first().onResult(1);
        // 600 + 500 + 50: the counter grows by what the ban cost, including the 10 %.
        QCOMPARE(me->achievements()->value("ban_money"), 1150.0);
    }

    void banWithoutRoomSendsNothing()
    {
        f.logInAs(uid(1), 1000);
        PoolUsers::getUserById(uid(2))->setMyrecs(20); // anonymous at 500: 548; at 5000: 1833
        // With no room selected there is no place to ban from, although the coins would suffice.
        ZTChat::selectRoom(QString());
        Moderation::ban(500, PoolUsers::getUserById(uid(2)), 2, false);
        QVERIFY(f.chat->callsNamed("ban").isEmpty());
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        Moderation::ban(500, PoolUsers::getUserById(uid(2)), 2, true);
        const auto c = f.chat->callsNamed("ban");
        QCOMPARE(c.size(), 1);
        // Only the first four arguments are compared: the user, the duration passed in, the
        // current room and the anonymous flag.
        QCOMPARE(c.first().args.mid(0, 4), (QVariantList{uid(2), 2, "GEN_ru", true}));
        // 5000 * 20 / 60 and 10 % more come to 1833, above the 1000 coins, so the request is
        // stopped before sending.
        Moderation::ban(5000, PoolUsers::getUserById(uid(2)), 5, false);
        QCOMPARE(f.chat->callsNamed("ban").size(), 1); // more than the own coins
    }
};

QTEST_GUILESS_MAIN(TestTranslator)
#include "test_translator.moc"
