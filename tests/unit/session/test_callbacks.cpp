/*
 * Calls the client's handlers by name, as the server does, and checks what they change in the own
 * user, the chat rooms, the clock and the shared server state. Each test starts with a new client
 * whose two links have reported success. call() notes names that no handler took, and cleanup()
 * fails the test for them, so a missing handler cannot pass unnoticed. Where a handler needs a
 * user whose record is not loaded, the test first advances the virtual time and then answers the
 * directory.
 */
#include "sessionfixture.h"

#include "core/serverstate.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/poolusers.h"
#include "user/ztfametable.h"

#include <limits>

class TestCallbacks : public QObject
{
    Q_OBJECT
    SessionFixture f;
    static QString uid(int n) { return SessionFixture::uid(n); }
    QStringList unhandled;

    // A server call as the connection delivers it, through the router.
    QVariant call(const char* name, const QVariantList& args = {})
    {
        QVariant result;
        // An unhandled name does not stop the test at this point; the caller gets an invalid
        // QVariant and cleanup() reports the name.
        if (!f.serverCall(QString::fromLatin1(name), args, &result))
            unhandled << QString::fromLatin1(name);
        return result;
    }

    // Registers the room with ZTChat, so that server calls naming this id find it.
    ChatRoom* room(const QString& id)
    {
        auto* r = new ChatRoom(id, id, ZTChat::notifier());
        ZTChat::addRoom(r);
        return r;
    }
    // Sends "init" with its arguments in their fixed order. The defaults are the version the
    // client accepts, 106, and a valid time in milliseconds, so a test passes only what it wants
    // to vary. User 20 becomes queen, user 21 king and user 22 a moderator with the value 101.
    void callInit(const QVariant& settings, int version = 106, const QVariant& serverTime = 1735189200000.0)
    {
        call("init", {QVariantList{100, 300, 600}, version, QVariantMap{}, "http://page", uid(20), uid(21),
                      QVariantMap{{uid(22), 101}}, QVariantMap{}, serverTime, settings});
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
    }
    void cleanup()
    {
        QVERIFY2(unhandled.isEmpty(), qPrintable(unhandled.join(", ")));
        unhandled.clear();
        f.tearDown();
    }

    void everyCallbackExists()
    {
        const QStringList names = f.zt->connector->router()->names();
        // Pins the size of the router's table, so adding or removing a handler means changing this
        // number too. The names below are matched letter by letter, including their mixed case and
        // odd spelling, because calls arrive as text.
        QCOMPARE(names.size(), 129);
        for (const char* name : {"RightCity", "SetSexAndPhoto", "ShowNoStickers", "money_bought", "onRequesNesGamepadCancel"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    // A setting that is absent keeps its value. The first call names no delays, so 20 and 5 stay;
    // the second leaves out the online total, so 7 stays; the third sends no settings at all and
    // the delay remains 30.
    void initWithoutDelaysKeepsThem()
    {
        callInit(QVariantMap{{"totalOnlineUsers", 7}});
        QCOMPARE(ServerState::instance()->delayGeneral(), 20);
        QCOMPARE(ServerState::instance()->delayPrivate(), 5);
        QCOMPARE(ServerState::instance()->totalOnlineUsers(), 7);
        callInit(QVariantMap{{"delayGeneral", 30}, {"delayPrivate", 2}, {"doubleCoinsEvent", true}});
        QCOMPARE(ServerState::instance()->delayGeneral(), 30);
        QCOMPARE(ServerState::instance()->delayPrivate(), 2);
        QCOMPARE(ServerState::instance()->totalOnlineUsers(), 7);
        QVERIFY(ServerState::instance()->doubleCoins());
        callInit(QVariant());
        QCOMPARE(ServerState::instance()->delayGeneral(), 30);
    }

    void initFillsTables()
    {
        callInit(QVariantMap{});
        QCOMPARE(ServerState::instance()->queenId(), uid(20));
        QCOMPARE(ServerState::instance()->kingId(), uid(21));
        QCOMPARE(ServerState::instance()->moderators().value(uid(22)), 101);
        // The thresholds sent are 100, 300 and 600, and a fame exactly on the second one has to
        // give level 3.
        QCOMPARE(f.zt->fameTable->getLevel(300), 3);
        // Compared in whole seconds: 1735189200000 ms divided by 1000.
        QCOMPARE(TimeUtils::serverTime() / 1000, Q_INT64_C(1735189200));
        QCOMPARE(f.zt->config->pageURL, QString("http://page"));
    }

    // A server time no clock holds leaves the clock where the last good one set it.
    void hostileServerTimes()
    {
        callInit(QVariantMap{});
        // The first value is 2^63, one more than a signed 64-bit integer can hold. Together with
        // 1e300, the infinity and NaN it has no valid conversion to such an integer, so it must be
        // refused before any cast; -1 would convert but is refused as well.
        for (const double t : {9223372036854775808.0, 1e300, -1.0, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
            callInit(QVariantMap{}, 106, t);
            QCOMPARE(TimeUtils::serverTime() / 1000, Q_INT64_C(1735189200));
        }
    }

    void broadcastIdEntersItsRoomOnce()
    {
        // Calls setUp() a second time, after init(), because the broadcast id has to be among the
        // start arguments. The mismatching "init" comes first to show that it does not use up the
        // id: the matching one after it still can.
        f.setUp({"mode=test", "broadcast_id=" + uid(30)});
        callInit(QVariantMap{}, 105);
        QVERIFY(!ZTTranslatorClient::broadcastIdUsed); // a mismatching version enters nothing
        callInit(QVariantMap{});
        QVERIFY(ZTTranslatorClient::broadcastIdUsed);
    }

    void initOtherVersionShowsUpdating()
    {
        // Leaves the connecting state first, so that the check for CONNECT proves a change. The
        // empty page address shows that a mismatching "init" stops before it stores its values.
        f.zt->setCurrentState(ZT::NORMAL);
        callInit(QVariantMap{}, 105);
        QCOMPARE(f.zt->currentState(), ZT::CONNECT);
        QVERIFY(f.zt->config->pageURL.isEmpty());
    }

    // The id "g5" with an empty session id makes the own user a guest. The last argument is the
    // computer id, which has to reach both the local store, under "k", and the configuration.
    void guestLogInCallsNoCloud()
    {
        call("logIn", {QVariantMap{{"id", "g5"}, {"sessionId", ""}}, QVariant(), false, "comp-1"});
        QCOMPARE(f.zt->currentState(), ZT::NORMAL);
        QVERIFY(f.zt->me->isGuest());
        QVERIFY(f.zt->me->idols().isEmpty());
        QCOMPARE(LocalStore::get("zt/_definst_")->value("k").toString(), QString("comp-1"));
        QCOMPARE(f.zt->config->compUID, QString("comp-1"));
    }

    // The own record takes the id of every log-in (a guest logging in, a log-out); the
    // records of other users keep theirs.
    void ownIdFollowsTheLogIn()
    {
        call("logIn", {QVariantMap{{"id", "g1"}, {"sessionId", ""}}, QVariant(), false, "c"});
        QCOMPARE(f.zt->me->id(), QString("g1"));
        ZTUser* other = ZTUser::createFromFMS(QVariantMap{{"id", uid(7)}, {"nick", "Other"}});
        call("logIn",
             {QVariantMap{{"id", uid(3)}, {"nick", "Me"}, {"money", 50}, {"sessionId", "s-3"}}, QVariant(), false, "c"});
        QCOMPARE(f.zt->me->id(), uid(3));
        QVERIFY(!f.zt->me->isGuest());
        QCOMPARE(f.zt->me->money(), 50);
        // Looking up the new id must give the very object behind zt->me. A second record for the
        // same user would miss changes made to the own one.
        QCOMPARE(PoolUsers::getUserById(uid(3)), static_cast<ZTUser*>(f.zt->me));
        // An import that carries a different id must not change whom an existing record stands
        // for, unlike a log-in on the own record.
        other->importFromFMS(QVariantMap{{"id", uid(8)}, {"nick", "Renamed"}});
        QCOMPARE(other->id(), uid(7));
        // After a log-out the server logs the connection in as a guest again.
        call("logIn", {QVariantMap{{"id", "g2"}, {"sessionId", ""}}, QVariant(), false, "c"});
        QCOMPARE(f.zt->me->id(), QString("g2"));
        QVERIFY(f.zt->me->isGuest());
    }

    // The configuration already holds the id the server sends, so the handler has nothing to save.
    // The missing "k" proves that no write took place.
    void storedComputerIdIsNotWrittenAgain()
    {
        f.zt->config->compUID = "same";
        call("logIn", {QVariantMap{{"id", "g5"}}, QVariant(), false, "same"});
        QVERIFY(!LocalStore::get("zt/_definst_")->contains("k"));
    }

    // The room is empty when the plain line arrives, and still the line is dropped, so the choice
    // does not depend on finding a copy of it there. A present, message type 3, is kept although
    // it comes from the own id too.
    void ownEchoIsNotShownTwice()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        call("addMessage", {"GEN_ru", QVariantMap{{"fromId", uid(1)}, {"text", "mine"}, {"time", 1.0}}});
        call("addMessage", {"GEN_ru", QVariantMap{{"fromId", uid(1)}, {"text", "gift"}, {"time", 2.0}, {"msgType", 3}}});
        QCOMPARE(gen->messages().size(), 1);
        QCOMPARE(gen->messages().first()->type, ZTChatMessage::PRESENT);
    }

    // The message stays out of the room until its sender's record is there, so that it can show a
    // nick.
    void messageFromOtherWaitsForItsSender()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        call("addMessage", {"GEN_ru", QVariantMap{{"fromId", uid(2)}, {"text", "hi"}, {"time", 3.0}}});
        QCOMPARE(gen->messages().size(), 0);
        // answerDirectory() answers only calls already recorded, so the delayed request has to go
        // out first.
        Timers::advance(500);
        f.answerDirectory({{uid(2), {{"nick", "Ann"}}}});
        QCOMPARE(gen->messages().size(), 1);
        QCOMPARE(gen->messages().first()->from->nick(), QString("Ann"));
    }

    void privateToMeGoesToTheCurrentRoom()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        // Marks the sender's record as complete, so that the messages are not held back for the
        // directory and the checks can follow at once.
        PoolUsers::getUserById(uid(2))->setIsFullInfo(true);
        room("GEN_ru");
        ChatRoom* other = room(uid(3));
        ZTChat::selectRoom(uid(3));
        int priv = 0, pub = 0;
        QStringList leds;
        QObject scope; // the notifier outlives this function's counters
        connect(ZTChat::notifier(), &ZTChat::privateSound, &scope, [&] { ++priv; });
        connect(ZTChat::notifier(), &ZTChat::publicSound, &scope, [&] { ++pub; });
        connect(ZTChat::notifier(), &ZTChat::newMessageLed, &scope, [&](const QString& r) { leds << r; });
        call("addMessage",
             {"GEN_ru",
              QVariantMap{{"fromId", uid(2)}, {"toId", me->id()}, {"priv", true}, {"text", "psst"}, {"time", 4.0}}});
        // The private message names "GEN_ru" but lands in the selected room, and since the user is
        // looking at that room, no light goes on.
        QCOMPARE(other->messages().size(), 1);
        QCOMPARE(priv, 1);
        QVERIFY(leds.isEmpty());
        call("addMessage", {"GEN_ru", QVariantMap{{"fromId", uid(2)}, {"toId", me->id()}, {"text", "hey"}, {"time", 5.0}}});
        QCOMPARE(pub, 1);
        // Without "priv" the message stays in the room it names. That room is not the selected
        // one, so its light goes on.
        QCOMPARE(leds, QStringList{"GEN_ru"});
        // One message, not two: the private one was not also added here.
        QCOMPARE(ZTChat::getRoomById("GEN_ru")->messages().size(), 1);
    }

    void cityRoomLightsTheCityTab()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        // The qualified name calls ZTUser's own setCity(), bypassing virtual dispatch and whatever
        // ZTUserMe declares under that name.
        me->ZTUser::setCity(77);
        int lit = 0;
        QObject scope;
        connect(ZTChat::notifier(), &ZTChat::cityTabLed, &scope, [&] { ++lit; });
        // The room id is "r_" followed by the user's city, 77. No such room has been added, yet
        // the tab has to light up.
        call("addMessage", {"r_77", QVariantMap{{"text", "x"}, {"msgType", 19}}});
        QCOMPARE(lit, 1);
    }

    // A room can be selected before the server has described it. Messages for it wait in
    // ChatRoom::empty(), and when "addChatRoom" brings the room, it becomes current and takes them
    // over after its own history: "old" with time 1, then "early" with time 6.
    void unknownRoomGoesToThePlaceholder()
    {
        f.logInAs(uid(1));
        room("GEN_ru");
        ZTChat::selectRoom("r_9");
        call("addMessage", {"r_9", QVariantMap{{"text", "early"}, {"msgType", 19}, {"time", 6.0}}});
        QCOMPARE(ChatRoom::empty()->messages().size(), 1);
        call("addChatRoom",
             {QVariantMap{{"id", "r_9"},
                          {"title", "City"},
                          {"history", QVariantList{QVariantMap{{"text", "old"}, {"msgType", 19}, {"time", 1.0}}}}},
              QVariantList{}});
        ChatRoom* r9 = ZTChat::getRoomById("r_9");
        QCOMPARE(ZTChat::currentRoom(), r9);
        QCOMPARE(r9->messages().size(), 2);
        QCOMPARE(r9->messages().at(0)->text, QString("old"));
        QCOMPARE(r9->messages().at(1)->text, QString("early"));
    }

    void allFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("lines");
        QTest::newRow("en to a Russian interface") << "en" << 0;
        QTest::newRow("ru to a Russian interface") << "ru" << 1;
        QTest::newRow("no lang") << "" << 1;
    }
    void allFollowsTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(int, lines);
        Str::setLocaleChain({"ru"});
        ChatRoom* gen = room("GEN_ru");
        QVariantMap m{{"text", "shout"}, {"msgType", 8}, {"time", 7.0}};
        // The third row leaves the key out altogether, so it covers a message without a language
        // rather than one with an empty value.
        if (!lang.isEmpty())
            m.insert("lang", lang);
        call("all", {m});
        QCOMPARE(gen->messages().size(), lines);
        // The placeholder room receives the line as well, under the same language rule.
        QCOMPARE(ChatRoom::empty()->messages().size(), lines);
    }

    void editsAndRemovals()
    {
        ChatRoom* gen = room("GEN_ru");
        gen->addMessage(ZTChatMessage::createFromFMS({{"text", "one"}, {"time", 10.0}}, nullptr, nullptr));
        // Messages are found by their time written as text: "10" matches the message with time
        // 10.0, while "999" matches none and changes nothing.
        call("editMes", {"999", "nope", QVariant()});
        QCOMPARE(gen->messages().first()->text, QString("one"));
        // The tab in the new text is stripped, so "uno\t!" is stored as "uno!".
        call("editMes", {"10", "uno\t!", QVariant()});
        QCOMPARE(gen->messages().first()->text, QString("uno!"));
        // The message is not deleted from the room; its text gets an en dash and a space in front.
        call("remall", {"10"});
        QVERIFY(gen->messages().first()->text.startsWith(QString::fromUtf8("\u2013 ")));
    }

    void usersEnterRooms()
    {
        f.logInAs(uid(1));
        ChatRoom* r = room("r_1");
        call("chatUserIn", {"r_1", QVariantMap{{"id", uid(2)}, {"money", 1}}, QVariant()});
        QCOMPARE(r->count(), 1);
        // A bare id, unlike the full record above, has to be loaded before the user enters, so the
        // count stays at 1 for now.
        call("chatUserIn", {"r_1", uid(3), QVariant()});
        QCOMPARE(r->count(), 1);
        Timers::advance(500);
        // The answer contains no records, and the user still enters: a user unknown to the
        // directory must not be missing from the room.
        f.answerDirectory();
        QCOMPARE(r->count(), 2);
        call("chatUserOut", {"r_1", uid(2), QVariant()});
        QCOMPARE(r->count(), 1);
        // An empty id is ignored and adds nobody.
        call("chatUserIn", {"r_1", QString(), QVariant()});
        QCOMPARE(r->count(), 1);
    }

    // Repeated or already-known presence changes do not move the online total.
    void onlineTotalCountsDistinctUsers()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setFriends_uids({{uid(2), true}});
        ServerState::instance()->setTotalOnlineUsers(10);
        // Two users come online, so the total goes from 10 to 12.
        call("onlineUpdate", {QVariantMap{{uid(2), true}, {uid(3), true}}, QVariantMap{}});
        QCOMPARE(ServerState::instance()->totalOnlineUsers(), 12);
        // Counting entries would give 13 here (uid 3 is online already) and 11 below (uid 4
        // never was).
        call("onlineUpdate", {QVariantMap{{uid(3), true}}, QVariantMap{}});
        QCOMPARE(ServerState::instance()->totalOnlineUsers(), 12);
        call("onlineUpdate", {QVariantMap{}, QVariantMap{{uid(4), true}}});
        QCOMPARE(ServerState::instance()->totalOnlineUsers(), 12);
        // A departure for a user never seen online leaves the total alone but still creates a
        // record in the pool.
        QVERIFY(PoolUsers::contains(uid(4)));
        // Both keys are the same string, so the map holds one entry and the total falls by one, to
        // 11.
        call("onlineUpdate", {QVariantMap{}, QVariantMap{{uid(2), true}, {uid(2) + "", true}}});
        QCOMPARE(ServerState::instance()->totalOnlineUsers(), 11);
        QCOMPARE(me->friendsOnline(), 0.0);
        // A repeated departure must not take the number of friends online below zero.
        call("onlineUpdate", {QVariantMap{}, QVariantMap{{uid(2), true}}});
        QCOMPARE(me->friendsOnline(), 0.0);
    }

    void friendOnlineCountIsBounded()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setFriends_uids({{uid(2), true}});
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        call("onlineUpdate", {QVariantMap{{uid(2), true}}, QVariantMap{}});
        Timers::advance(500);
        f.answerDirectory({{uid(2), {{"nick", "Fr"}}}});
        QCOMPARE(me->friendsOnline(), 1.0);
        QCOMPARE(ZTChat::currentRoom()->messages().size(), 1);
        // The friend is online already, so the second arrival must not raise the count to 2 with
        // only one friend on the list.
        call("onlineUpdate", {QVariantMap{{uid(2), true}}, QVariantMap{}});
        QCOMPARE(me->friendsOnline(), 1.0);
    }

    void moneyAndFame()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setFame(50);
        // The money changes but the fame stays at 50, so the directory is not told to drop its
        // cached record. The next call changes the fame to 60 and causes exactly one such request.
        call("updateMoneyAndFame", {5, 50});
        QCOMPARE(me->money(), 5);
        QVERIFY(f.directory->callsNamed("uncacheUser").isEmpty());
        call("updateMoneyAndFame", {6, 60});
        QCOMPARE(me->fame(), 60);
        QCOMPARE(f.directory->callsNamed("uncacheUser").size(), 1);
    }

    void bandwidthProbe()
    {
        QCOMPARE(call("onBWCheck").toInt(), 0);
        // 700 is not yet enough and 701 is. Once HD is on, a later low result of 10 does not
        // switch it off.
        call("onBWDone", {{700}});
        QVERIFY(!f.zt->config->isHD());
        call("onBWDone", {{701}});
        QVERIFY(f.zt->config->isHD());
        call("onBWDone", {{10}});
        QVERIFY(f.zt->config->isHD());
    }

    // "banClient" comes first because it has to leave the chat link connected, while "noSeats"
    // closes both links and would hide that difference.
    void sessionEnders()
    {
        call("banClient", {});
        QCOMPARE(f.zt->currentState(), ZT::CONNECT);
        QVERIFY(f.chat->connected);
        call("noSeats", {});
        QCOMPARE(f.zt->currentState(), ZT::SELECT);
        QVERIFY(!f.chat->connected);
        QVERIFY(!f.directory->connected);
    }

    // These two calls set the delays on their own, independently of the settings sent with "init".
    void delaysFromTheServer()
    {
        call("setDelayGeneral", {40});
        call("setDelayPrivate", {9});
        QCOMPARE(ServerState::instance()->delayGeneral(), 40);
        QCOMPARE(ServerState::instance()->delayPrivate(), 9);
    }
};

QTEST_GUILESS_MAIN(TestCallbacks)
#include "test_callbacks.moc"
