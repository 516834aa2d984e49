// The room video area (states and the connect sequences, the room's buttons), the wrapped
// calls about the own broadcasts, and the chat server's broadcast callbacks.

#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "layout/display/ztdisplayselectcam.h"
#include "unit/display/displayfixture.h"
#include "user/usercallbacks.h"
#include "utils/functionutils.h"

#include <QtTest>

class TestDisplayStream : public QObject
{
    Q_OBJECT
    DisplayFixture f;

    static QString id(int n) { return DisplayFixture::uid(n); }
    ZTDisplayStream* area() const { return f.area(); }
    QList<RecordingLink::Call> calls(const QString& name) const { return f.chat->callsNamed(name); }
    void answer(const QString& name, const QVariant& value)
    {
        const auto pending = calls(name);
        QVERIFY(!pending.isEmpty());
        f.chat->calls.removeIf([&name](const RecordingLink::Call& c) { return c.name == name; });
        for (const auto& c : pending)
            if (c.onResult)
                c.onResult(value);
    }
    void enter(int owner)
    {
        RoomNavigator::setCurrentRoomId(id(owner));
        QCOMPARE(area()->roomId(), id(owner)); // the area follows the current room
        FunctionUtils::update();
    }
    // A callback of the chat server, as the connection delivers it.
    void server(const QString& name, const QVariantList& args) { QVERIFY(f.serverCall(name, args)); }

private slots:
    void init()
    {
        f.setUpDisplay();
        f.logInAs(id(1));
        f.chat->calls.clear();
    }
    void cleanup() { f.tearDownDisplay(); }

    // The state for the shown room, first match wins.
    void stateTable_data()
    {
        QTest::addColumn<QString>("room"); // "me", "other", "none"
        QTest::addColumn<bool>("myPublic"); // the own public broadcast is registered
        QTest::addColumn<bool>("lock");
        QTest::addColumn<int>("lockType");
        QTest::addColumn<QString>("current"); // "public", "guest" (the owner's guest camera elsewhere), "none"
        QTest::addColumn<QString>("state");
        QTest::newRow("own room with a broadcast") << "me" << true << false << 0 << "none"
                                                   << "my";
        QTest::newRow("own room without") << "me" << false << false << 0 << "none"
                                          << "myEmpty";
        QTest::newRow("own room wins over a lock") << "me" << false << true << 2 << "none"
                                                   << "myEmpty";
        QTest::newRow("refused, friends only") << "other" << false << true << 2 << "public"
                                               << "lockFriends";
        QTest::newRow("refused, invitations") << "other" << false << true << 1 << "public"
                                              << "lockInvites";
        QTest::newRow("refused, any other kind") << "other" << false << true << 0 << "none"
                                                 << "lockInvites";
        QTest::newRow("other room, current broadcast") << "other" << false << false << 0 << "public"
                                                       << "other";
        QTest::newRow("other room, guest camera elsewhere") << "other" << false << false << 0 << "guest"
                                                            << "other";
        QTest::newRow("other room, empty") << "other" << false << false << 0 << "none"
                                           << "otherEmpty";
        QTest::newRow("no room") << "none" << false << false << 0 << "none"
                                 << "loading";
    }
    void stateTable()
    {
        QFETCH(QString, room);
        QFETCH(bool, myPublic);
        QFETCH(bool, lock);
        QFETCH(int, lockType);
        QFETCH(QString, current);
        QFETCH(QString, state);
        if (myPublic)
            DisplayFixture::cam(1);
        if (current == "public")
            DisplayFixture::cam(2);
        if (current == "guest")
            DisplayFixture::cam(2, id(3));
        if (room != "none")
            enter(room == "me" ? 1 : 2);
        if (lock) {
            area()->onDisallowEnterRoom(QVariantMap{{"id", id(2)}, {"isLock", lockType}});
            if (room == "me")
                RoomNavigator::setCurrentRoomId(id(1));
        }
        area()->chooseState();
        QCOMPARE(area()->currentState(), state);
        if (state.startsWith("lock") || state.endsWith("Empty"))
            QCOMPARE(f.boxes()->getNumBoxes(), 0);
    }

    // Another user's room: its round first, then "enterRoom"; leaving before the round comes
    // sends nothing; the own room while broadcasting asks for neither.
    void connectSequences()
    {
        DisplayFixture::cam(2);
        enter(2);
        QCOMPARE(calls("getRoundInfo").size(), 1);
        QCOMPARE(calls("getRoundInfo").first().args, QVariantList{id(2)});
        QCOMPARE(calls("enterRoom").size(), 0);
        answer("getRoundInfo", QVariantMap{{"RoundNum", 4}});
        QCOMPARE(calls("enterRoom").size(), 1);
        QCOMPARE(calls("enterRoom").first().args, QVariantList{id(2)});
        QCOMPARE(area()->currentState(), QString("other"));
        QCOMPARE(f.boxes()->getNumBoxes(), 1);

        // Away before the round arrives: no "enterRoom".
        f.chat->calls.clear();
        enter(3);
        RoomNavigator::setCurrentRoomId(id(4));
        answer("getRoundInfo", QVariantMap{{"RoundNum", 1}});
        QVERIFY(calls("enterRoom").isEmpty() || calls("enterRoom").first().args != QVariantList{id(3)});

        // The own room with a broadcast of the own user registered (in any room): neither call.
        f.chat->calls.clear();
        DisplayFixture::cam(1, id(5));
        enter(1);
        QVERIFY(calls("getRoundInfo").isEmpty());
        QVERIFY(calls("enterRoom").isEmpty());
        // Without one: both, and the state is "myEmpty".
        Broadcasts::clear();
        RoomNavigator::setCurrentRoomId(id(6));
        f.chat->calls.clear();
        enter(1);
        QCOMPARE(calls("getRoundInfo").size(), 1);
        answer("getRoundInfo", QVariantMap{{"RoundNum", 1}});
        QCOMPARE(calls("enterRoom").size(), 1);
        QCOMPARE(area()->currentState(), QString("myEmpty"));
    }

    // Leaving another user's room tells the server; the boxes, the current broadcast and the
    // owner go. Leaving the own room tells nothing.
    void leaving()
    {
        DisplayFixture::cam(2);
        enter(2);
        QCOMPARE(f.boxes()->getNumBoxes(), 1);
        RoomNavigator::setCurrentRoomId(QString());
        QCOMPARE(calls("needStopCamera").size(), 1);
        QCOMPARE(f.boxes()->getNumBoxes(), 0);
        QVERIFY(!ZTDisplayStream::currentBroadcast);
        QVERIFY(!ZTDisplayStream::ownerUser);
        area()->disconnect(); // nothing shown: nothing more
        QCOMPARE(calls("needStopCamera").size(), 1);
        DisplayFixture::cam(1);
        enter(1);
        area()->disconnect();
        QCOMPARE(calls("needStopCamera").size(), 1);
    }

    // The server's answers to "enterRoom"; one that comes after leaving is ignored.
    void enterRoomAnswers()
    {
        Broadcast* own = DisplayFixture::cam(2);
        enter(2);
        ZTDisplayStream::currentBroadcast = nullptr;
        server("onAllowEnterRoom", {QVariantMap{{"game", QVariantMap{{"type", "casino"}}}}});
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), own);
        QObject* game = PoolUsers::getUserById(id(2))->game();
        QVERIFY(game);
        // Without "game", or with a null one, the owner's game stays.
        server("onAllowEnterRoom", {QVariantMap{}});
        server("onAllowEnterRoom", {QVariantMap{{"game", QVariant::fromValue(nullptr)}}});
        QCOMPARE(PoolUsers::getUserById(id(2))->game(), game);
        QCOMPARE(RoomNavigator::currentSceneId(), id(2));

        server("onDisallowEnterRoom", {QVariantMap{{"id", id(2)}, {"isLock", 2}}});
        area()->chooseState();
        QCOMPARE(area()->currentState(), QString("lockFriends"));
        QCOMPARE(f.boxes()->getNumBoxes(), 0);
        enter(3); // another room resets the lock
        QVERIFY(!ZTDisplayStream::isLock);

        RoomNavigator::setCurrentRoomId(QString());
        RoomNavigator::setCurrentSceneId(QString());
        server("onAllowEnterRoom", {QVariantMap{}});
        QCOMPARE(RoomNavigator::currentRoomId(), QString());
        QCOMPARE(RoomNavigator::currentSceneId(), QString());
    }

    // Locked room A is left for B before A's refusal comes: the refusal does not lock B and
    // B's acceptance keeps the user in B. Each answer is matched to its call in order.
    void lateEnterRoomAnswers()
    {
        DisplayFixture::cam(3);
        enter(2);
        answer("getRoundInfo", QVariantMap{{"RoundNum", 1}});
        enter(3);
        answer("getRoundInfo", QVariantMap{{"RoundNum", 1}});
        QCOMPARE(calls("enterRoom").size(), 2);

        server("onDisallowEnterRoom", {QVariantMap{{"id", id(2)}, {"isLock", 2}}});
        area()->chooseState();
        QVERIFY(!ZTDisplayStream::isLock);
        QCOMPARE(ZTDisplayStream::ownerUser->id(), id(3));
        server("onAllowEnterRoom", {QVariantMap{}});
        QCOMPARE(RoomNavigator::currentRoomId(), id(3));
        QCOMPARE(RoomNavigator::currentSceneId(), id(3));
        QCOMPARE(area()->currentState(), QString("other"));

        // A's acceptance late, then B's refusal: B is locked, the user stays in B.
        enter(2);
        answer("getRoundInfo", QVariantMap{{"RoundNum", 1}});
        enter(4);
        answer("getRoundInfo", QVariantMap{{"RoundNum", 1}});
        server("onAllowEnterRoom", {QVariantMap{}});
        QCOMPARE(RoomNavigator::currentRoomId(), id(4));
        server("onDisallowEnterRoom", {QVariantMap{{"id", id(4)}, {"isLock", 1}}});
        area()->chooseState();
        QCOMPARE(area()->currentState(), QString("lockInvites"));
        QCOMPARE(RoomNavigator::currentRoomId(), id(4));
    }

    void joinAndGameButtons()
    {
        Broadcast* owner = DisplayFixture::cam(2);
        Broadcast* parent = nullptr;
        int joins = 0, games = 0;
        DisplayHooks::get().selectBroadcastType = [&](Broadcast* p) { parent = p, ++joins; };
        DisplayHooks::get().openGames = [&games] { ++games; };
        area()->onGameClick(); // no room, no broadcast: nothing
        QCOMPARE(games, 0);
        enter(2);
        for (int i = 3; i <= 5; ++i)
            DisplayFixture::cam(i, id(2));
        f.boxes()->update();
        QCOMPARE(f.boxes()->getNumBoxes(), 4);
        area()->onJoinClick();
        QCOMPARE(f.popupText(), Str::getBase("cant_accommodate_more_cameras"));
        f.zt->popuper->hide();
        f.boxes()->removeBoxByBroadcastId(Broadcasts::getAllBroadcastsByUid(id(5)).first()->id());
        area()->onJoinClick();
        QCOMPARE(joins, 1);
        QCOMPARE(parent, owner);

        area()->onGameClick();
        QCOMPARE(games, 1);
        // Another user's game is the server's to stop: nothing is sent from his room.
        PoolUsers::getUserById(id(2))->addGameFromFMS(QVariantMap{{"type", "vic_1"}});
        f.chat->calls.clear();
        area()->onGameClick();
        QVERIFY(calls("stopGame").isEmpty());
        // In the own room the own game is stopped.
        Broadcast* mine = DisplayFixture::cam(1);
        f.zt->me->addGameFromFMS(QVariantMap{{"type", "vic_1"}});
        enter(1);
        ZTDisplayStream::currentBroadcast = mine;
        area()->onGameClick();
        QCOMPARE(calls("stopGame").size(), 1);

        f.zt->me->setId(QString()); // a guest
        area()->onJoinClick();
        QCOMPARE(joins, 1);
    }

    void titleAndColours()
    {
        QCOMPARE(ZTDisplayStream::getColor(0), 0x444444u);
        QCOMPARE(ZTDisplayStream::getColor(1), 0xDB524Bu);
        QCOMPARE(ZTDisplayStream::getColor(2), 0x3E8ACCu);
        Broadcast* pub = DisplayFixture::cam(2);
        Broadcast* guest = DisplayFixture::cam(3, id(2));
        QCOMPARE(ZTDisplayStream::getTitle("Songs", pub), QString(" \u2013 Songs"));
        QCOMPARE(ZTDisplayStream::getTitle("Songs", guest), Str::getBase("in_guest", {QString(), QString()}));
    }

    // publishBroadcast: 2 enters the room and publishes; 8 asks a guest to log in; 3 tells of
    // the camera ban.
    void publishBroadcastAnswers()
    {
        Broadcast* b = DisplayFixture::cam(1);
        DisplayCalls::publishBroadcast(b);
        const auto sent = calls("publishBroadcast");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().args.size(), 8);
        QCOMPARE(sent.first().args.at(0).toString(), QString("live"));
        QCOMPARE(sent.first().args.at(6).toString(), id(1));
        answer("publishBroadcast", 2);
        QCOMPARE(RoomNavigator::currentRoomId(), id(1));
        QCOMPARE(f.publisher->published, QStringList{b->id()});
        DisplayCalls::publishBroadcast(b);
        answer("publishBroadcast", 3);
        QCOMPARE(f.popupText(), Str::getBase("your_camera_banned"));
        f.publisher->published.clear();
        DisplayCalls::publishBroadcast(b);
        answer("publishBroadcast", 5);
        QVERIFY(f.publisher->published.isEmpty());
    }

    // The box goes before the server answers; "stopGame" first only for the own shown
    // broadcast with a game; the own live camera stops on the answer.
    void needRemoveCamera()
    {
        Broadcast* mine = DisplayFixture::cam(1);
        Broadcast* guest = DisplayFixture::cam(3, id(1));
        enter(1);
        QCOMPARE(f.boxes()->getNumBoxes(), 2);
        f.zt->me->addGameFromFMS(QVariantMap{{"type", "vic_1"}});
        f.chat->calls.clear();
        DisplayCalls::needRemoveCamera(mine);
        QVERIFY(!f.boxes()->getBoxByBroadcastId(mine->id()));
        QCOMPARE(f.chat->calls.size(), 2);
        QCOMPARE(f.chat->calls.at(0).name, QString("stopGame"));
        QCOMPARE(f.chat->calls.at(1).name, QString("needRemoveCamera"));
        QCOMPARE(f.chat->calls.at(1).args, (QVariantList{id(1), mine->id()}));
        QVERIFY(f.publisher->unpublished.isEmpty());
        // The server ends it first, then answers: the record is still there for the unpublish.
        server("cameraOff", {id(1), mine->id()});
        answer("needRemoveCamera", 0);
        QVERIFY(f.publisher->unpublished.contains(mine->id()));

        // The room owner removes a guest camera: no game to stop for it, nothing unpublished.
        f.zt->me->addGameFromFMS(QVariant());
        f.chat->calls.clear();
        f.publisher->unpublished.clear();
        DisplayCalls::needRemoveCamera(guest);
        QVERIFY(calls("stopGame").isEmpty());
        answer("needRemoveCamera", 0);
        QVERIFY(f.publisher->unpublished.isEmpty());
    }

    // Room navigation reaches the registry and the wrapped calls through its services.
    void navigatorServices()
    {
        DisplayFixture::cam(1, id(2));
        DisplayFixture::cam(1, {}, 5);
        enter(2);
        RoomNavigator::setCurrentSceneId(id(2));
        QVERIFY(RoomNavigator::services().isUserPublish(id(1)));
        QCOMPARE(RoomNavigator::services().broadcastsOf(id(1)).size(), 2);
        f.chat->calls.clear();
        RoomNavigator::exitFromScene(); // the own guest camera in that room goes
        QCOMPARE(calls("needRemoveCamera").size(), 1);
        QCOMPARE(calls("needRemoveCamera").first().args.at(0).toString(), id(2));
        f.chat->calls.clear();
        RoomNavigator::showCamList();
        QCOMPARE(calls("needRemoveCamera").size(), 2);
        RoomNavigator::showMyRoom();
        QCOMPARE(ZTDisplayStream::currentBroadcast->id(), Broadcasts::getPublicBroadcastByUid(id(1))->id());
    }

    // The start notice: registered once, its owner's lock set, shown in the current room.
    void onPublishBroadcast()
    {
        enter(2);
        const QString bid = id(2) + "_live_77";
        const QVariantList args{bid, "live", bid, 77.0, "ru", 0, "title", id(2), id(2), 1, QVariant()};
        server("onPublishBroadcast", args);
        Timers::advance(500);
        f.answerDirectory();
        Broadcast* b = Broadcasts::getBroadcast(bid);
        QVERIFY(b);
        QCOMPARE(PoolUsers::getUserById(id(2))->lock(), 1);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), b);
        QCOMPARE(f.boxes()->getNumBoxes(), 1);
        server("onPublishBroadcast", args); // already registered: nothing
        Timers::advance(500);
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());

        // The own one: the grid is reloaded at once and the own room shown from the list.
        int reloads = f.zt->ztlayout->general->reloads();
        f.zt->ztlayout->setCurrentState("afisha");
        const QString mine = id(1) + "_live_80";
        server("onPublishBroadcast", {mine, "live", mine, 80.0, "ru", 0, "me", id(1), id(1), 0, QVariant()});
        Timers::advance(500);
        f.answerDirectory();
        QVERIFY(f.zt->ztlayout->general->reloads() > reloads);
        QCOMPARE(f.zt->ztlayout->currentState(), QString("myScene"));
    }

    void onUnpublishBroadcast()
    {
        int stats = 0;
        DisplayHooks::get().showBroadcastStats = [&stats](Broadcast*) { ++stats; };
        Broadcast* other = DisplayFixture::cam(2);
        DisplayFixture::cam(3, id(2));
        enter(2);
        QCOMPARE(f.boxes()->getNumBoxes(), 2);
        server("onUnpublishBroadcast", {id(2)});
        QCOMPARE(f.boxes()->getNumBoxes(), 0);
        QCOMPARE(Broadcasts::count(), 0);
        QVERIFY(!ZTDisplayStream::currentBroadcast);
        QCOMPARE(stats, 0);
        Q_UNUSED(other);

        // The own room after more than two minutes: the statistics; the grid rebuilds next time.
        Clock::setServerTime(1700000200000);
        DisplayFixture::cam(1, {}, 1700000000000.0, Broadcast::YOUTUBE);
        ZTDisplaySelectCam::lastRealodTime = 5;
        server("onUnpublishBroadcast", {id(1)});
        QCOMPARE(stats, 1);
        QCOMPARE(ZTDisplaySelectCam::lastRealodTime, 0);
        // Two minutes or less: none.
        DisplayFixture::cam(1, {}, 1700000100000.0, Broadcast::YOUTUBE);
        server("onUnpublishBroadcast", {id(1)});
        QCOMPARE(stats, 1);
    }

    // cameraOff: the box goes even when the registry does not know the broadcast; the own
    // one is also taken off the server.
    void cameraOff()
    {
        Broadcast* guest = DisplayFixture::cam(3, id(2));
        DisplayFixture::cam(2);
        enter(2);
        const QString gid = guest->id();
        Broadcasts::endBroadcast(gid); // the registry lost it meanwhile
        QVERIFY(f.boxes()->getBoxByBroadcastId(gid));
        server("cameraOff", {id(2), gid});
        QVERIFY(!f.boxes()->getBoxByBroadcastId(gid));

        Broadcast* mine = DisplayFixture::cam(1, id(2), 9);
        f.boxes()->update();
        f.chat->calls.clear();
        server("cameraOff", {id(2), mine->id()});
        QCOMPARE(calls("needRemoveCamera").size(), 1);
    }

    void invitationsAndGuestCameras()
    {
        int shown = 0, requests = 0, hidden = 0;
        DisplayHooks::get().showAddMeInvite = [&shown](ZTUser*) { ++shown; };
        DisplayHooks::get().addSubCamMessage = [&requests](Broadcast* b) {
            ++requests;
            delete b;
        };
        DisplayHooks::get().hideWaitResponseSubCam = [&hidden](const QString&) -> Broadcast* {
            ++hidden;
            return nullptr;
        };
        DisplayFixture::cam(2);
        enter(2);
        RoomNavigator::setCurrentSceneId(id(2));

        // An ignored inviter moves nothing: no popup, no leaving and re-entering.
        f.zt->me->setIgnoreInvites({{id(2), true}});
        f.chat->calls.clear();
        server("onAddMeInvite", {QVariantMap{{"id", id(2)}}});
        QCOMPARE(shown, 0);
        QVERIFY(calls("needStopCamera").isEmpty());
        QCOMPARE(RoomNavigator::currentRoomId(), id(2));
        f.zt->me->setIgnoreInvites({});
        server("onAddMeInvite", {QVariantMap{{"id", id(2)}}});
        QCOMPARE(shown, 1);
        QCOMPARE(RoomNavigator::currentRoomId(), id(2)); // re-entered

        f.zt->me->setIgnoreSubCams({{id(4), true}});
        server("onQuestSubCam", {QVariantMap{{"ownerId", id(4)}, {"type", "live"}, {"startTS", 1.0}}});
        QCOMPARE(requests, 0);
        server("onQuestSubCam", {QVariantMap{{"ownerId", id(5)}, {"type", "live"}, {"startTS", 1.0}}});
        QCOMPARE(requests, 1);

        // Refused as a guest camera: the own broadcast in that room is taken off, the one in
        // the own room stays.
        DisplayFixture::cam(1, id(2), 3);
        DisplayFixture::cam(1, {}, 4);
        PoolUsers::getUserById(id(2))->setNick("Anna");
        f.chat->calls.clear();
        server("onMeUnquestSubCam", {id(2), false});
        QCOMPARE(hidden, 1);
        QCOMPARE(calls("needRemoveCamera").size(), 1);
        server("onMeUnquestSubCam", {id(2), true});
        QCOMPARE(hidden, 2);
        QCOMPARE(calls("needRemoveCamera").size(), 1);
    }

    // Presence of the owners of the shown boxes.
    void boxOwnersFollowPresence()
    {
        DisplayFixture::cam(2);
        enter(2);
        ZTUser* owner = PoolUsers::getUserById(id(2));
        owner->setOnline(false);
        server("setOnline", {id(2), true});
        QVERIFY(owner->online());
        server("setOnline", {id(2), false});
        QVERIFY(!owner->online());
    }

    // init refills the registry; the room on show keeps its boxes on the fresh records.
    void initRefillsAndRebinds()
    {
        Broadcast* old = DisplayFixture::cam(2, {}, 50);
        enter(2);
        DisplayBox* box = f.boxes()->getBoxByBroadcastId(old->id());
        QVERIFY(box);
        const QString bid = old->id();
        emit f.zt->connector->client()->settingsReceived(
            {{"broadcasts",
              QVariantMap{{"a", QVariantMap{{"ownerId", id(2)}, {"type", "live"}, {"startTS", 50.0}, {"roomId", id(2)}}}}}});
        Timers::advance(500);
        f.answerDirectory();
        Broadcast* fresh = Broadcasts::getBroadcast(bid);
        QVERIFY(fresh && fresh != old);
        QCOMPARE(f.boxes()->getBoxByBroadcastId(bid), box);
        QCOMPARE(box->broadcast(), fresh);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), fresh);
    }

    // A restarted server's init gives the room's broadcasts new ids: the shown one, not
    // registered again, gives way to the owner's current one; the room keeps its header and
    // boxes after the old records are deleted.
    void refillWithNewIdsReplacesTheShownBroadcast()
    {
        Broadcast* old = DisplayFixture::cam(2, {}, 50);
        DisplayFixture::cam(3, id(2), 55);
        enter(2);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), old);
        QCOMPARE(f.boxes()->getNumBoxes(), 2);
        auto record = [](int owner, double start) {
            return QVariantMap{{"ownerId", id(owner)}, {"type", "live"}, {"startTS", start}, {"roomId", id(2)}, {"title", "t"}};
        };
        emit f.zt->connector->client()->settingsReceived(
            {{"broadcasts", QVariantMap{{"a", record(2, 70)}, {"b", record(3, 75)}}}});
        Timers::advance(500);
        f.answerDirectory();
        Broadcast* now = ZTDisplayStream::currentBroadcast;
        QVERIFY(now);
        QCOMPARE(now, Broadcasts::getPublicBroadcastByUid(id(2)));
        QCOMPARE(ZTDisplayStream::getTitle(now->title(), now), QString(" \u2013 t"));
        QVERIFY(f.boxes()->getBoxByBroadcastId(now->id()));
        Timers::advance(Broadcasts::RETIRE_MS + 1000);
        FunctionUtils::update();
        area()->chooseState();
        QCOMPARE(area()->currentState(), QString("other"));
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), now);
        QCOMPARE(f.boxes()->getNumBoxes(), 2);
    }

    // The main box leaves: its place goes to a box whose record is still registered.
    void mainPlaceSkipsBoxesWhoseRecordsLeft()
    {
        Broadcast* owner = DisplayFixture::cam(2, {}, 50);
        DisplayFixture::cam(3, id(2), 55);
        DisplayFixture::cam(4, id(2), 56);
        enter(2);
        QCOMPARE(f.boxes()->getNumBoxes(), 3);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), owner);
        const QString ownerId = owner->id();
        Broadcasts::clear(); // every record leaves; the boxes stay until the next update
        Broadcast* kept = DisplayFixture::cam(4, id(2), 56);
        f.boxes()->removeBoxByBroadcastId(ownerId);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), kept);
    }

    // logIn announces the own broadcast on show again.
    void logInAnnouncesTheOwnBroadcast()
    {
        Broadcast* mine = DisplayFixture::cam(1);
        ZTDisplayStream::currentBroadcast = mine;
        emit f.zt->connector->client()->loggedIn();
        QCOMPARE(calls("publishBroadcast").size(), 1);
    }
};

QTEST_MAIN(TestDisplayStream)
#include "test_display_stream.moc"
