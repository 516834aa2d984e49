/*
 * Drives the main layout and the room navigation together and checks the page, tab bar, room and
 * address fragment that result. Before each test init() makes an application and replaces the
 * navigator's services with lambdas that write into the fixture's lists and counters or answer
 * from its fields. A test sets mine and publishing to describe the own user's broadcasts, then
 * resizes the layout, sets a state or calls RoomNavigator. It compares the layout's state with the
 * navigator's ids and with what the lambdas noted.
 */
#include "frametestenv.h"

#include "app/layout/ztlayout.h"
#include "app/layout/ztmenushower.h"
#include "core/roomnavigator.h"
#include "pet/petmodel.h"
#include "user/ztuserme.h"

#include <QtTest>

class TestFrameLayout : public QObject
{
    Q_OBJECT
    FrameTestEnv env;
    // Belongs to the application made by env.make(), so init() fetches it again after each make.
    ZTLayout* layout = nullptr;
    QStringList removed;
    QStringList fragments;
    // The broadcasts reported for the own user, each with its id and the room it is in. The
    // service reads the field at the time of the call, so a test can change it between two steps.
    QList<RoomNavigator::BroadcastRef> mine;
    bool publishing = false;
    int removedAll = 0;
    int ownShown = 0;
    QStringList selected;

    // The comparisons with a uid below are between a QString and this text, so they compare the
    // characters and not the pointer.
    static constexpr const char* ME = "0123456789abcdef0123456789abcdef";

private slots:
    void init()
    {
        // The user and the layout exist only once the application has been made, so this has to
        // come first.
        env.make();
        env.zt->me->setId(ME);
        layout = env.zt->ztlayout;
        // QtTest runs all the tests on one object, so what an earlier test recorded is still here
        // and has to be cleared.
        removed.clear();
        fragments.clear();
        mine.clear();
        publishing = false;
        removedAll = ownShown = 0;
        selected.clear();
        auto& s = RoomNavigator::services();
        // Only the own user is given broadcasts; for anybody else the list is empty.
        s.broadcastsOf = [this](const QString& uid) { return uid == ME ? mine : QList<RoomNavigator::BroadcastRef>(); };
        s.isUserPublish = [this](const QString& uid) { return uid == ME && publishing; };
        s.needRemoveCamera = [this](const QString& id) { removed << id; };
        s.needRemoveAllMyBroadcasts = [this] { ++removedAll; };
        s.setFragment = [this](const QString& f) { fragments << f; };
        s.showOwnPublicBroadcast = [this] { ++ownShown; };
        s.selectRoom = [this](const QString& id) { selected << id; };
    }

    // The rows sit on both sides of the limits. In landscape the user list appears from a width of
    // 600 and is still small at 1000 but normal at 1100. Otherwise it appears from 460, is small
    // up to 600 and normal from 601.
    void widthRule_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("state");
        QTest::newRow("1000x700") << 1000.0 << 700.0 << true << true << "small";
        QTest::newRow("1100x700") << 1100.0 << 700.0 << true << true << "normal";
        QTest::newRow("599x400") << 599.0 << 400.0 << true << false << "";
        QTest::newRow("600x400") << 600.0 << 400.0 << true << true << "small";
        QTest::newRow("600x800") << 600.0 << 800.0 << false << true << "small";
        QTest::newRow("601x800") << 601.0 << 800.0 << false << true << "normal";
        QTest::newRow("459x800") << 459.0 << 800.0 << false << false << "";
        QTest::newRow("460x800") << 460.0 << 800.0 << false << true << "small";
        // 1040 / 800 is exactly 1.3 and does not yet count as landscape, while 1000 / 700, about
        // 1.43, does.
        QTest::newRow("ratio 1.3") << 1040.0 << 800.0 << false << true << "normal";
    }
    void widthRule()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, landscape);
        QFETCH(bool, shown);
        QFETCH(QString, state);
        layout->resize(w, h);
        QCOMPARE(layout->landscape(), landscape);
        QCOMPARE(env.zt->isLandscape, landscape);
        // The chat takes the opposite name: a landscape layout puts it in portrait, and the other
        // way round.
        QCOMPARE(layout->chat->currentState(), landscape ? QString("portrait") : QString("landscape"));
        QCOMPARE(layout->userListShown(), shown);
        QCOMPARE(layout->OnlineUsersList->showed(), shown);
        // The state of a hidden list is left unchecked, so the rows without a list carry an empty
        // text.
        if (shown)
            QCOMPARE(layout->OnlineUsersList->currentState(), state);
    }

    // area lists the parts of the main area in order, and bar is the tab bar's state. my and
    // myScene share the bar and the fragment and differ only in the first part, the control panel
    // or the stream.
    void statesAndTheirContent_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("area");
        QTest::addColumn<bool>("users");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("afisha") << "afisha" << QStringList{"general", "chat"} << true << "afisha"
                                << "main";
        QTest::newRow("my") << "my" << QStringList{"controlPanel", "chat"} << true << "my" << QString("cam=") + ME;
        QTest::newRow("myScene") << "myScene" << QStringList{"stream", "chat"} << true << "my" << QString("cam=") + ME;
        QTest::newRow("scene") << "scene" << QStringList{"stream", "chat"} << true << "scene"
                               << "";
        QTest::newRow("studio") << "studio" << QStringList{"legions", "chat"} << true << "studio"
                                << "studio";
        QTest::newRow("timetable") << "timetable" << QStringList{"timetable"} << false << "timetable"
                                   << "upcoming";
        QTest::newRow("news") << "news" << QStringList{"pageUserNews"} << false << "news"
                              << "archived";
        QTest::newRow("city") << "city" << QStringList{"general", "chat"} << true << "city"
                              << "";
    }
    void statesAndTheirContent()
    {
        QFETCH(QString, state);
        // A new layout already stands in afisha, so it goes to city first to make the switch below
        // a real change.
        if (state == "afisha")
            layout->setCurrentState("city");
        // The own room shows as "myScene" while the own user broadcasts there (the tab bar's
        // "my" shows the own room again).
        publishing = state == "myScene";
        // The spy is made after the detour through city, so it counts the one switch under test.
        QSignalSpy url(layout, &ZTLayout::urlUpdateRequested);
        layout->setCurrentState(state);
        QCOMPARE(url.count(), 1);
        QCOMPARE(layout->currentState(), state);
        QTEST(layout->mainArea(), "area");
        QTEST(layout->hasUserList(), "users");
        QTEST(layout->bar->currentState(), "bar");
        bool unchanged = false;
        QTEST(layout->fragment(&unchanged), "fragment");
        // scene and city both give an empty fragment here. The flag tells them apart: only city
        // asks for the address to stay as it is.
        QCOMPARE(unchanged, state == "city");
        // An unknown name is ignored and the layout stays where it was.
        layout->setCurrentState("nonsense");
        QCOMPARE(layout->currentState(), state);
    }

    void pagesLiveByTheirRules()
    {
        QVERIFY(!layout->timetable());
        layout->setCurrentState(ZTLayout::TIMETABLE);
        // The QPointer turns null when the page is destroyed, which shows more than the layout
        // merely no longer returning it.
        QPointer<PageTimeTable> tt = layout->timetable();
        QVERIFY(tt);
        layout->setCurrentState(ZTLayout::AFISHA);
        QVERIFY(!layout->timetable());
        // No event loop runs between the switch and this check, so the page must be gone by the
        // time setCurrentState returns.
        QVERIFY(tt.isNull());

        layout->setCurrentState(ZTLayout::STUDIO);
        QPointer<BoxLegions> legions = layout->legionPage();
        QVERIFY(legions);
        layout->setCurrentState(ZTLayout::NEWS);
        QVERIFY(legions.isNull());
        // Unlike the timetable and the legions, this page and the control panel are to outlive a
        // change of state, so their addresses are compared after a round trip.
        PageUserNews* news = layout->pageUserNews();
        QVERIFY(news);
        layout->setCurrentState(ZTLayout::MY);
        PageMyControlPanel* panel = layout->controlPanel();
        layout->setCurrentState(ZTLayout::NEWS);
        layout->setCurrentState(ZTLayout::MY);
        QCOMPARE(layout->pageUserNews(), news); // kept
        QCOMPARE(layout->controlPanel(), panel);
    }

    void myToMySceneKeepsTheTabBar()
    {
        layout->setCurrentState(ZTLayout::MY);
        // Both states use the tab bar state my, so going from one to the other must leave this
        // count as it is.
        const int entries = layout->bar->entries();
        layout->setCurrentState(ZTLayout::MY_SCENE);
        QCOMPARE(layout->bar->currentState(), QString("my"));
        QCOMPARE(layout->bar->entries(), entries);
    }

    void aLayoutMadeInARoomStartsThere()
    {
        // The layout looks at the current room while it is being constructed, so the id has to be
        // set before.
        RoomNavigator::setCurrentRoomId("abc");
        ZTLayout other;
        QCOMPARE(other.currentState(), ZTLayout::SCENE);
        // The id is static: left in place, it would put the second layout in the scene as well.
        RoomNavigator::setCurrentRoomId({});
        ZTLayout plain;
        QCOMPARE(plain.currentState(), ZTLayout::AFISHA);
        plain.clear();
        QCOMPARE(plain.general->clears(), 1);
    }

    void playAnotherRoomFromAScene()
    {
        // One broadcast goes to the first room, one to the second and one to the own room, so that
        // each can be followed through the change of scene.
        mine = {{"b1", "A"}, {"b2", "B"}, {"b3", ME}};
        RoomNavigator::play("A");
        QCOMPARE(layout->currentState(), ZTLayout::SCENE);
        QCOMPARE(RoomNavigator::currentRoomId(), QString("A"));
        QCOMPARE(RoomNavigator::currentSceneId(), QString("A"));
        QVERIFY(removed.isEmpty()); // no scene before
        QVERIFY(selected.isEmpty());
        RoomNavigator::play("B");
        // Moving from A to B takes down the broadcasts that are not in B: b1 in A and b3 in the
        // own room. b2 is already in B and stays.
        QCOMPARE(removed, (QStringList{"b1", "b3"}));
        QCOMPARE(selected, QStringList{"B"}); // already in scene: only the chat room switches
        QCOMPARE(fragments.last(), QString("cam=B"));
    }

    void visitingTheOwnRoomKeepsTheScene()
    {
        // b1 is in neither the scene nor the own room. It would be taken down by a change of
        // scene, so its survival shows that a visit to the own room is not one.
        mine = {{"b1", "B"}};
        RoomNavigator::play("A");
        RoomNavigator::play(ME);
        QVERIFY(removed.isEmpty());
        QCOMPARE(layout->currentState(), ZTLayout::MY);
        // From here the scene and the current room differ: A remains the scene while the own room
        // is shown.
        QCOMPARE(RoomNavigator::currentSceneId(), QString("A"));
        QCOMPARE(RoomNavigator::currentRoomId(), QString(ME));
        // The same call now leads to the other state, as the choice between MY and MY_SCENE
        // depends on whether the own user publishes.
        publishing = true;
        RoomNavigator::play(ME);
        QCOMPARE(layout->currentState(), ZTLayout::MY_SCENE);

        // exitFromScene while visiting the own room: only my broadcasts in A go, the layout stays
        mine = {{"b1", "A"}, {"b2", ME}};
        // Taken before the exit, because the check below is that the exit adds nothing to the
        // count.
        const int disconnects = layout->stream->disconnects();
        RoomNavigator::exitFromScene();
        // b1 is in the scene that is left; b2 is in the own room and stays up.
        QCOMPARE(removed, QStringList{"b1"});
        QCOMPARE(RoomNavigator::currentSceneId(), QString());
        QCOMPARE(layout->currentState(), ZTLayout::MY_SCENE);
        QCOMPARE(layout->stream->disconnects(), disconnects);
    }

    void showSceneGoesBack()
    {
        RoomNavigator::showScene(); // no scene: nothing
        QCOMPARE(layout->currentState(), ZTLayout::AFISHA);
        RoomNavigator::play("A");
        // Without a public broadcast this changes the layout, the chat room and the fragment but
        // not the current room. That is why showScene() right after it finds the scene still
        // current and does nothing.
        RoomNavigator::showMyRoom();
        QCOMPARE(layout->currentState(), ZTLayout::MY);
        QCOMPARE(RoomNavigator::currentRoomId(), QString("A")); // no public broadcast: unchanged
        QCOMPARE(selected.last(), QString(ME));
        QCOMPARE(fragments.last(), QString("cam=") + ME);
        RoomNavigator::showScene(); // the scene is still the current room: nothing
        QCOMPARE(layout->currentState(), ZTLayout::MY);
        // play() does make the own room the current one, so now there is a scene to go back to.
        RoomNavigator::play(ME);
        RoomNavigator::showScene();
        QCOMPARE(layout->currentState(), ZTLayout::SCENE);
        QCOMPARE(RoomNavigator::currentRoomId(), QString("A"));
        // Each switch that sets the fragment adds to the list, so an unchanged length shows that
        // nothing was done again.
        const int before = fragments.size();
        RoomNavigator::showScene(); // already current
        QCOMPARE(fragments.size(), before);
    }

    void showMyRoomWithAPublicBroadcast()
    {
        // With a public broadcast showMyRoom() takes the other way: it shows the broadcast, enters
        // MY_SCENE and makes the own room current, which it does not do otherwise.
        publishing = true;
        RoomNavigator::showMyRoom();
        QCOMPARE(ownShown, 1);
        QCOMPARE(layout->currentState(), ZTLayout::MY_SCENE);
        QCOMPARE(RoomNavigator::currentRoomId(), QString(ME));
    }

    void exitFromASceneShownInSceneState()
    {
        RoomNavigator::play("A");
        RoomNavigator::exitFromScene();
        // Here the scene is also the current room, so leaving it disconnects the stream, clears
        // the room and returns to afisha. Compare the exit made while the own room is shown, which
        // does none of these.
        QCOMPARE(layout->stream->disconnects(), 1);
        QCOMPARE(RoomNavigator::currentRoomId(), QString());
        QCOMPARE(layout->currentState(), ZTLayout::AFISHA);

        // the own room as the scene is never disconnected
        RoomNavigator::setCurrentSceneId(ME);
        RoomNavigator::setCurrentRoomId(ME);
        RoomNavigator::exitFromScene();
        // Still the one disconnect from above, so the second exit added none.
        QCOMPARE(layout->stream->disconnects(), 1);
    }

    void petMenuOneAtATime()
    {
        ZTMenuShower* m = ZTMenuShower::instance();
        QCOMPARE(env.zt->menuShower.data(), m);
        PetModel pet1, pet2; // the wiring's menu is made for pet records
        m->showPet(&pet1);
        // Watches the first menu's lifetime, since its replacement and its destruction are two
        // separate steps.
        QPointer<QObject> first = m->currentPetMenu();
        QVERIFY(first);
        m->showPet(&pet2); // replaces the shown one
        QVERIFY(m->currentPetMenu() != first.data());
        QCOMPARE(m->currentPetMenu()->property("pet").value<QObject*>(), &pet2);
        // The replaced menu is deleted later, through a posted event. No event loop runs here, so
        // the event is delivered by hand before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        m->pointerLeft();
        QVERIFY(!m->currentPetMenu());
        m->hidePet(); // nothing shown: nothing happens
    }

    void camListTakesAllDown()
    {
        RoomNavigator::play("A");
        // Set to something other than 0 so that the reset below can be seen.
        ZTDisplaySelectCam::lastRealodTime = 5000;
        env.zt->showCamList();
        // One call takes down all the broadcasts; they are not removed one by one.
        QCOMPARE(removedAll, 1);
        QCOMPARE(layout->currentState(), ZTLayout::AFISHA);
        QCOMPARE(ZTDisplaySelectCam::lastRealodTime, qint64(0));
        QCOMPARE(RoomNavigator::currentRoomId(), QString("A")); // ids stay
        // The scene A is still on record at this point, and playing another room has to work all
        // the same.
        env.zt->play("B");
        QCOMPARE(RoomNavigator::currentRoomId(), QString("B"));
    }
};

QTEST_MAIN(TestFrameLayout)
#include "test_frame_layout.moc"
