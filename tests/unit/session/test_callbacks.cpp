#include "sessionfixture.h"

#include "layout/chat/ztchatmessage.h"
#include "user/ztfametable.h"

class TestCallbacks : public QObject
{
    Q_OBJECT
    SessionFixture f;
    static QString uid(int n) { return SessionFixture::uid(n); }
    ZTTranslatorClient* client() { return f.zt->connector->client(); }

    ChatRoom* room(const QString& id)
    {
        auto* r = new ChatRoom(id, id, ZTChat::notifier());
        ZTChat::addRoom(r);
        return r;
    }
    void callInit(const QVariant& settings, int version = 106)
    {
        client()->init(QVariantList{100, 300, 600}, version, QVariantMap{}, "http://page", uid(20), uid(21),
                       QVariantMap{{uid(22), 101}}, QVariantMap{}, 1735189200000.0, settings);
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
    }
    void cleanup() { f.tearDown(); }

    void everyCallbackExists()
    {
        const QMetaObject* mo = client()->metaObject();
        int count = 0;
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            count += mo->method(i).methodType() == QMetaMethod::Method;
        QCOMPARE(count, 129);
        for (const char* name : {"RightCity", "SetSexAndPhoto", "ShowNoStickers", "money_bought", "onRequesNesGamepadCancel"})
            QVERIFY2(mo->indexOfMethod(QByteArray(name) + "(QVariant)") >= 0 || [&] {
                for (int i = 0; i < mo->methodCount(); ++i)
                    if (mo->method(i).name() == name)
                        return true;
                return false;
            }(), name);
    }

    void initWithoutDelaysKeepsThem()
    {
        callInit(QVariantMap{{"totalOnlineUsers", 7}});
        QCOMPARE(f.zt->config->delayGeneral(), 20);
        QCOMPARE(f.zt->config->delayPrivate(), 5);
        QCOMPARE(ZTUser::totalOnlineUsers, 7);
        callInit(QVariantMap{{"delayGeneral", 30}, {"delayPrivate", 2}, {"doubleCoinsEvent", true}});
        QCOMPARE(f.zt->config->delayGeneral(), 30);
        QCOMPARE(f.zt->config->delayPrivate(), 2);
        QCOMPARE(ZTUser::totalOnlineUsers, 7);
        QVERIFY(ZT::DOUBLE_COINS_ENABLED);
        callInit(QVariant());
        QCOMPARE(f.zt->config->delayGeneral(), 30);
    }

    void initFillsTables()
    {
        callInit(QVariantMap{});
        QCOMPARE(f.zt->config->queenId(), uid(20));
        QCOMPARE(f.zt->config->kingId(), uid(21));
        QCOMPARE(f.zt->moderators.value(uid(22)), 101);
        QCOMPARE(f.zt->fameTable->getLevel(300), 3);
        QCOMPARE(TimeUtils::serverTime() / 1000, Q_INT64_C(1735189200));
        QCOMPARE(f.zt->config->pageURL, QString("http://page"));
    }

    void broadcastIdEntersItsRoomOnce()
    {
        f.setUp({"mode=test", "broadcast_id=" + uid(30)});
        callInit(QVariantMap{}, 105);
        QVERIFY(!ZTTranslatorClient::broadcastIdUsed); // a mismatching version enters nothing
        callInit(QVariantMap{});
        QVERIFY(ZTTranslatorClient::broadcastIdUsed);
    }

    void initOtherVersionShowsUpdating()
    {
        f.zt->setCurrentState(ZT::NORMAL);
        callInit(QVariantMap{}, 105);
        QCOMPARE(f.zt->currentState(), ZT::CONNECT);
        QVERIFY(f.zt->config->pageURL.isEmpty());
    }

    void guestLogInCallsNoCloud()
    {
        client()->logIn(QVariantMap{{"id", "g5"}, {"sessionId", ""}}, QVariant(), false, "comp-1");
        QCOMPARE(f.zt->currentState(), ZT::NORMAL);
        QVERIFY(f.zt->me->isGuest());
        QVERIFY(f.zt->me->idols().isEmpty());
        QCOMPARE(LocalStore::get("zt/_definst_")->value("k").toString(), QString("comp-1"));
        QCOMPARE(f.zt->config->compUID, QString("comp-1"));
    }

    void storedComputerIdIsNotWrittenAgain()
    {
        f.zt->config->compUID = "same";
        client()->logIn(QVariantMap{{"id", "g5"}}, QVariant(), false, "same");
        QVERIFY(!LocalStore::get("zt/_definst_")->contains("k"));
    }

    void ownEchoIsNotShownTwice()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        client()->addMessage("GEN_ru", QVariantMap{{"fromId", uid(1)}, {"text", "mine"}, {"time", 1.0}});
        client()->addMessage("GEN_ru", QVariantMap{{"fromId", uid(1)}, {"text", "gift"}, {"time", 2.0}, {"msgType", 3}});
        QCOMPARE(gen->messages().size(), 1);
        QCOMPARE(gen->messages().first()->type, ZTChatMessage::PRESENT);
    }

    void messageFromOtherWaitsForItsSender()
    {
        f.logInAs(uid(1));
        ChatRoom* gen = room("GEN_ru");
        client()->addMessage("GEN_ru", QVariantMap{{"fromId", uid(2)}, {"text", "hi"}, {"time", 3.0}});
        QCOMPARE(gen->messages().size(), 0);
        Timers::advance(500);
        f.answerDirectory({{uid(2), {{"nick", "Ann"}}}});
        QCOMPARE(gen->messages().size(), 1);
        QCOMPARE(gen->messages().first()->from->nick(), QString("Ann"));
    }

    void privateToMeGoesToTheCurrentRoom()
    {
        ZTUserMe* me = f.logInAs(uid(1));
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
        client()->addMessage("GEN_ru", QVariantMap{{"fromId", uid(2)}, {"toId", me->id()}, {"priv", true}, {"text", "psst"}, {"time", 4.0}});
        QCOMPARE(other->messages().size(), 1);
        QCOMPARE(priv, 1);
        QVERIFY(leds.isEmpty());
        client()->addMessage("GEN_ru", QVariantMap{{"fromId", uid(2)}, {"toId", me->id()}, {"text", "hey"}, {"time", 5.0}});
        QCOMPARE(pub, 1);
        QCOMPARE(leds, QStringList{"GEN_ru"});
        QCOMPARE(ZTChat::getRoomById("GEN_ru")->messages().size(), 1);
    }

    void cityRoomLightsTheCityTab()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->ZTUser::setCity(77);
        int lit = 0;
        QObject scope;
        connect(ZTChat::notifier(), &ZTChat::cityTabLed, &scope, [&] { ++lit; });
        client()->addMessage("r_77", QVariantMap{{"text", "x"}, {"msgType", 19}});
        QCOMPARE(lit, 1);
    }

    void unknownRoomGoesToThePlaceholder()
    {
        f.logInAs(uid(1));
        room("GEN_ru");
        ZTChat::selectRoom("r_9");
        client()->addMessage("r_9", QVariantMap{{"text", "early"}, {"msgType", 19}, {"time", 6.0}});
        QCOMPARE(ChatRoom::empty()->messages().size(), 1);
        client()->addChatRoom(QVariantMap{{"id", "r_9"}, {"title", "City"}, {"history", QVariantList{QVariantMap{{"text", "old"}, {"msgType", 19}, {"time", 1.0}}}}}, QVariantList{});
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
        if (!lang.isEmpty())
            m.insert("lang", lang);
        client()->all(m);
        QCOMPARE(gen->messages().size(), lines);
        QCOMPARE(ChatRoom::empty()->messages().size(), lines);
    }

    void editsAndRemovals()
    {
        ChatRoom* gen = room("GEN_ru");
        gen->addMessage(ZTChatMessage::createFromFMS({{"text", "one"}, {"time", 10.0}}, nullptr, nullptr));
        client()->editMes("999", "nope", QVariant());
        QCOMPARE(gen->messages().first()->text, QString("one"));
        client()->editMes("10", "uno\t!", QVariant());
        QCOMPARE(gen->messages().first()->text, QString("uno!"));
        client()->remall("10");
        QVERIFY(gen->messages().first()->text.startsWith(QString::fromUtf8("\u2013 ")));
    }

    void usersEnterRooms()
    {
        f.logInAs(uid(1));
        ChatRoom* r = room("r_1");
        client()->chatUserIn("r_1", QVariantMap{{"id", uid(2)}, {"money", 1}}, QVariant());
        QCOMPARE(r->count(), 1);
        client()->chatUserIn("r_1", uid(3), QVariant());
        QCOMPARE(r->count(), 1);
        Timers::advance(500);
        f.answerDirectory();
        QCOMPARE(r->count(), 2);
        client()->chatUserOut("r_1", uid(2), QVariant());
        QCOMPARE(r->count(), 1);
        client()->chatUserIn("r_1", QString(), QVariant());
        QCOMPARE(r->count(), 1);
    }

    // Repeated or already-known presence changes do not move the online total.
    void onlineTotalCountsDistinctUsers()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setFriends_uids({{uid(2), true}});
        ZTUser::setTotalOnlineUsers(10);
        client()->onlineUpdate(QVariantMap{{uid(2), true}, {uid(3), true}}, QVariantMap{});
        QCOMPARE(ZTUser::totalOnlineUsers, 12);
        client()->onlineUpdate(QVariantMap{{uid(3), true}}, QVariantMap{{uid(4), true}});
        QCOMPARE(ZTUser::totalOnlineUsers, 12);
        QVERIFY(PoolUsers::contains(uid(4)));
        client()->onlineUpdate(QVariantMap{}, QVariantMap{{uid(2), true}, {uid(2) + "", true}});
        QCOMPARE(ZTUser::totalOnlineUsers, 11);
        QCOMPARE(me->friendsOnline(), 0.0);
        client()->onlineUpdate(QVariantMap{}, QVariantMap{{uid(2), true}});
        QCOMPARE(me->friendsOnline(), 0.0);
    }

    void friendOnlineCountIsBounded()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setFriends_uids({{uid(2), true}});
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        client()->onlineUpdate(QVariantMap{{uid(2), true}}, QVariantMap{});
        Timers::advance(500);
        f.answerDirectory({{uid(2), {{"nick", "Fr"}}}});
        QCOMPARE(me->friendsOnline(), 1.0);
        QCOMPARE(ZTChat::currentRoom()->messages().size(), 1);
        client()->onlineUpdate(QVariantMap{{uid(2), true}}, QVariantMap{});
        QCOMPARE(me->friendsOnline(), 1.0);
    }

    void moneyAndFame()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setFame(50);
        client()->updateMoneyAndFame(5, 50);
        QCOMPARE(me->money(), 5);
        QVERIFY(f.directory->callsNamed("uncacheUser").isEmpty());
        client()->updateMoneyAndFame(6, 60);
        QCOMPARE(me->fame(), 60);
        QCOMPARE(f.directory->callsNamed("uncacheUser").size(), 1);
    }

    void bandwidthProbe()
    {
        QCOMPARE(client()->onBWCheck({}).toInt(), 0);
        client()->onBWDone({700});
        QVERIFY(!f.zt->config->isHD());
        client()->onBWDone({701});
        QVERIFY(f.zt->config->isHD());
        client()->onBWDone({10});
        QVERIFY(f.zt->config->isHD());
    }

    void sessionEnders()
    {
        client()->banClient();
        QCOMPARE(f.zt->currentState(), ZT::CONNECT);
        QVERIFY(f.chat->connected);
        client()->noSeats();
        QCOMPARE(f.zt->currentState(), ZT::SELECT);
        QVERIFY(!f.chat->connected);
        QVERIFY(!f.directory->connected);
    }

    void delaysFromTheServer()
    {
        client()->setDelayGeneral(40);
        client()->setDelayPrivate(9);
        QCOMPARE(f.zt->config->delayGeneral(), 40);
        QCOMPARE(f.zt->config->delayPrivate(), 9);
    }
};

QTEST_GUILESS_MAIN(TestCallbacks)
#include "test_callbacks.moc"
