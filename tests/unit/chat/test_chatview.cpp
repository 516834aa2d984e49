// The chat's controls without their views: the input's send rules, prices and addressee
// cycle, the emoticon rewrite, the tab bar's lights and states, the room user list, and the
// delete rules of the line clicks.

#include "chatfixture.h"
#include "layout/chat/chatreplacer.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/panel/boxchatusers.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchattabbar.h"
#include "app/layout/ztlayout.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"

#include <QSignalSpy>
#include <QTest>

using namespace zt::test;

// Drives the chat's input, tab bar, line clicks and user list on a started fixture, and checks
// both what they show and which calls go out. Qt Test runs init() and cleanup() around each test
// and each data row, so each begins connected with GEN_ru selected. The current room, the
// addressee and the message buffer belong to ZTChat, so a test acts on one control and often reads
// the result there. The fixture's chat and directory record calls by name; a test counts them and
// plays the answer back itself, moving time by hand with Timers::advance.
class TestChatView : public QObject
{
    Q_OBJECT
    ChatFixture c;
    // Rooms made by make(). ZTChat gets plain pointers to them, and the test deletes them in
    // cleanup().
    QList<ChatRoom*> made;

    // Registers a room under the id but does not select it; a test that needs it current calls
    // ZTChat::selectRoom itself.
    ChatRoom* make(const QString& id)
    {
        auto* room = new ChatRoom(id, id);
        made << room;
        ZTChat::addRoom(room);
        return room;
    }
    // These accessors go through the fixture on each call, so no control's pointer is kept from
    // one test to the next.
    ZTLayout* layout() const { return c.f.zt->ztlayout; }
    ZTChatInput* input() const { return layout()->chatPanel()->inputObject(); }
    ZTChatTabBar* bar() const { return layout()->tabBar(); }
    int sends() const { return c.chat->callsNamed("sendMessage").size(); }

private slots:
    void init()
    {
        c.start();
        c.chat->connected = true;
        make("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
    }
    // The fixture is stopped while the rooms still exist, and they are deleted afterwards. The
    // other order would leave it shutting down with pointers to deleted rooms.
    void cleanup()
    {
        c.stop();
        qDeleteAll(made);
        // Without this the next cleanup() would delete the same pointers again.
        made.clear();
    }

    // The rules run in their order; the first that fails ends the attempt with the text kept.
    void sendRulesRunInOrder_data()
    {
        QTest::addColumn<QString>("myId");
        QTest::addColumn<int>("money");
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("priv");
        QTest::addColumn<int>("result");
        // Breaks two rules at once, being a guest and having 0 coins with 8 seconds left, so the
        // result shows which rule is looked at first.
        QTest::newRow("guest before coins") << "g1" << 0 << 8 << false << "hi" << false << int(ZTChatInput::Guest);
        // A second of remaining delay costs 2 coins, so 8 seconds need 16. This row is one coin
        // short and the next one has the exact price, which is enough.
        QTest::newRow("15 coins, 8 s left") << uid(1) << 15 << 8 << false << "hi" << false << int(ZTChatInput::NoMoney);
        QTest::newRow("16 coins, 8 s left") << uid(1) << 16 << 8 << false << "hi" << false << int(ZTChatInput::Sent);
        // One coin against a price of 16, and no loaded room either: the coins are reported, so
        // the room is looked at later.
        QTest::newRow("coins before the room") << uid(1) << 1 << 8 << true << "hi" << false << int(ZTChatInput::NoMoney);
        // With no delay left the coins cannot be the reason, so this row and the next reach the
        // room rules. The same placeholder gives PrivateRoom for a public line and RoomNotLoaded
        // for a whisper.
        QTest::newRow("public line, user room not loaded")
            << uid(1) << 100 << 0 << true << "hi" << false << int(ZTChatInput::PrivateRoom);
        QTest::newRow("whisper, placeholder current")
            << uid(1) << 100 << 0 << true << "hi" << true << int(ZTChatInput::RoomNotLoaded);
        // Three blanks count as no text, yet they stay in the input, because a refused attempt
        // leaves the text as typed.
        QTest::newRow("blank text") << uid(1) << 100 << 0 << false << "   " << false << int(ZTChatInput::Empty);
    }
    // Brings the user, the room and the delay into the row's state, makes one attempt and checks
    // its result, the calls sent and the text left in the input.
    void sendRulesRunInOrder()
    {
        QFETCH(QString, myId);
        QFETCH(int, money);
        QFETCH(int, secondsLeft);
        QFETCH(bool, placeholder);
        QFETCH(QString, text);
        QFETCH(bool, priv);
        QFETCH(int, result);
        c.me->setId(myId);
        c.me->setMoney(money);
        if (placeholder) {
            ZTChat::selectRoom(uid(7)); // not registered: the placeholder stands in
            // Makes sure the row really tests the placeholder: if uid(7) were a registered room,
            // the room rules would see an ordinary room.
            QCOMPARE(ZTChat::currentRoom(), ChatRoom::empty());
        }
        ZTChat::buffer()->setRestTime(secondsLeft);
        input()->setText(text);
        QCOMPARE(input()->sendMessage(priv), result);
        // A refusal has to stop before the server call; returning the right code is not enough.
        QCOMPARE(sends(), result == ZTChatInput::Sent ? 1 : 0);
        if (result == ZTChatInput::Sent) {
            QCOMPARE(c.chat->callsNamed("sendMessage").at(0).args.value(0).toString(), QString("GEN_ru"));
            // The input is emptied by a successful send; in the other branch the user can correct
            // the cause and send the same text again.
            QVERIFY(input()->text().isEmpty());
        } else {
            QCOMPARE(input()->text(), text);
        }
        if (result == ZTChatInput::RoomNotLoaded)
            QVERIFY(!input()->notice().isEmpty());
        // Whatever the result, no recorded send may name "empty" as its room.
        for (const auto& call : c.chat->calls)
            QVERIFY(call.name != "sendMessage" || call.args.value(0).toString() != "empty");
    }

    // The price is a text for display, and an empty string means that nothing is charged.
    void prices_data()
    {
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("inst");
        QTest::addColumn<double>("reputation");
        QTest::addColumn<QString>("price");
        // In the general room a reputation below 60 costs 300 whatever the delay: 59 with 8
        // seconds left gives 300, while 60 falls back to the delay price, 8 * 2 = 16.
        QTest::newRow("newcomer in the general room") << 0 << "GEN_ru"
                                                      << "" << 10.0 << "300";
        QTest::newRow("newcomer, delay left") << 8 << "GEN_ru"
                                              << "" << 59.0 << "300";
        QTest::newRow("known user, delay left") << 8 << "GEN_ru"
                                                << "" << 60.0 << "16";
        // The same room and the same reputation of 10 as in the first row, but a non-empty
        // instance id lifts the 300.
        QTest::newRow("other instance") << 0 << "GEN_ru"
                                        << "0123456789" << 10.0 << "";
        // In a user's room reputation plays no part, and the delay alone sets the price: 3 * 2 =
        // 6, and nothing at 0.
        QTest::newRow("user room, delay left") << 3 << uid(2) << "" << 10.0 << "6";
        QTest::newRow("user room, no delay") << 0 << uid(2) << "" << 10.0 << "";
    }
    void prices()
    {
        QFETCH(int, secondsLeft);
        QFETCH(QString, roomId);
        QFETCH(QString, inst);
        QFETCH(double, reputation);
        QFETCH(QString, price);
        // A static function of its four arguments, so this test needs neither the input nor the
        // current room.
        QCOMPARE(ZTChatInput::getSendPrice(secondsLeft, roomId, inst, reputation), price);
        // These two do not depend on the row and are checked again with each one.
        QCOMPARE(ZTChatInput::getPrivPrice(0), QString("10"));
        QCOMPARE(ZTChatInput::getPrivPrice(2), QString("800"));
    }

    // The same addressee again: normal, whisper, shout, normal; another starts at normal;
    // the cross gives the addressee up.
    void setToUserCycles()
    {
        ZTChatInput* in = input();
        QStringList states;
        // Ann is not the addressee at first, so the first call picks her and the next three step
        // through the states, the last one wrapping round to normal.
        for (int i = 0; i < 4; ++i) {
            in->setToUser(c.ann);
            states << in->currentState();
        }
        QCOMPARE(states, QStringList({"normal", "whisper", "shout", "normal"}));
        // This fifth call leaves Ann at whisper. Bob's normal below therefore shows that a new
        // addressee resets the state and does not inherit the old one.
        in->setToUser(c.ann);
        in->setToUser(c.bob);
        QCOMPARE(in->currentState(), QString("normal"));
        QCOMPARE(ZTChat::touser(), c.bob);
        in->crossClicked();
        QCOMPARE(in->currentState(), QString("nouser"));
        // Giving the addressee up has to reach ZTChat as well as the input's own state, since
        // other controls read it from there.
        QCOMPARE(ZTChat::touser(), nullptr);
    }

    void replacer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Codes standing between blanks or at the ends of the text are rewritten, each on its own.
        QTest::newRow("faces") << "XD :-P @="
                               << "*rofl* *blum1* *give_rose*";
        QTest::newRow("inside a word") << "XDA"
                                       << "XDA";
        // A code needs a blank or the start of the text before it, which also keeps the ":/" and
        // ":D" of a link intact in the next row.
        QTest::newRow("glued to a word") << "hi:)"
                                         << "hi:)";
        QTest::newRow("in a link") << "http://a.b/:D"
                                   << "http://a.b/:D";
        // The double blanks on both sides survive, so the text cannot be split at blanks and
        // joined again with single ones.
        QTest::newRow("spacing kept") << "a  :)  b"
                                      << "a  *smile*  b";
        // The letter of this code may be typed in Cyrillic, in either case; the word between the
        // two codes stays.
        QTest::newRow("cyrillic secret") << QString::fromUtf8(":-Х и :-х") << QString::fromUtf8("*secret* и *secret*");
        QTest::newRow("cyrillic shock") << QString::fromUtf8("О_о 0_о") << "*shok* *shok*";
        // Not every code has a Cyrillic twin: this first letter is Cyrillic, so the text is not
        // the "XD" of the first row.
        QTest::newRow("cyrillic word") << QString::fromUtf8("ХD") << QString::fromUtf8("ХD");
        QTest::newRow("order: shock before smile") << ":-o :)"
                                                   << "*shok* *smile*";
    }
    void replacer()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ChatReplacer r;
        QCOMPARE(r.replace(typed), sent);
    }

    void tabLights_data()
    {
        // The room id decides the tab: the own id, "r_" with the own city, "l_" with the own
        // legion, and "scene" for other rooms outside the general ones.
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("lit"); // "" for none
        QTest::addColumn<int>("city");
        QTest::newRow("own room") << uid(1) << "my" << 524901;
        QTest::newRow("own city") << "r_524901"
                                  << "city" << 524901;
        QTest::newRow("other city") << "r_1"
                                    << "scene" << 524901;
        // Has to match the legion id that tabLights() gives the own user, 32 times the letter a.
        QTest::newRow("own legion") << "l_" + QString(32, 'a') << "studio" << 524901;
        // A general room belongs to the tab that is already selected, so no light is needed.
        QTest::newRow("general, selected tab") << "GEN_en"
                                               << "" << 524901;
        QTest::newRow("another's room") << uid(2) << "scene" << 524901;
        QTest::newRow("no id") << ""
                               << "" << 524901;
        // Without a known city there is no city room: "r_0" is any other room.
        QTest::newRow("no city, r_0") << "r_0"
                                      << "scene" << 0;
    }
    void tabLights()
    {
        QFETCH(QString, roomId);
        QFETCH(QString, lit);
        QFETCH(int, city);
        // City and legion are set before the message arrives, because the choice of tab compares
        // the room id with them.
        c.me->setCity(city);
        c.me->setLegionId(QString(32, 'a'));
        // The general row relies on this start state; with another tab selected its expected empty
        // result would not hold.
        QCOMPARE(bar()->currentState(), QString("afisha"));
        bar()->showLedNewMessage(roomId);
        // Looks at all tabs, so a second light by mistake fails too. For an empty name no tab
        // matches and all have to be dark.
        for (ZTChatTab* t : bar()->tabs())
            QCOMPARE(t->ledOpacity() > 0, t->name() == lit);
        if (lit.isEmpty())
            return;
        ZTChatTab* t = bar()->tab(lit);
        const double full = t->ledOpacity();
        // The light fades with time: after 1000 ms it has to be weaker than at the start, with no
        // exact value demanded.
        Timers::advance(1000);
        QVERIFY(t->ledOpacity() < full);
        // Opening the tab puts its light out at once, without waiting for the fade to end.
        bar()->setCurrentState(lit);
        QCOMPARE(t->ledOpacity(), 0.0);
    }

    void settingTheCurrentStateRunsNothing()
    {
        ZTChatTabBar* b = bar();
        // The first call really changes the state. The values to compare are taken after it, so
        // they hold just the effect of the repeated call.
        b->setCurrentState("city");
        // A count of states entered; it shows a repeated entry even when that entry would lead to
        // the same room and layout.
        const int entries = b->entries();
        const QString room = ZTChat::currentRoomId();
        const QString layoutState = layout()->currentState();
        b->setCurrentState("city");
        QCOMPARE(b->entries(), entries);
        QCOMPARE(ZTChat::currentRoomId(), room);
        QCOMPARE(layout()->currentState(), layoutState);
        // Counting catches an old tab that stayed selected, which a look at the city tab alone
        // would miss.
        int selected = 0;
        for (ZTChatTab* t : b->tabs())
            selected += t->selected() ? 1 : 0;
        QCOMPARE(selected, 1);
        QVERIFY(b->tab("city")->selected());
    }

    // The marks follow broadcasts starting and ending, with no change of the bar's state.
    void broadcastMarksFollowBroadcasts()
    {
        ZTChatTabBar* b = bar();
        const int entries = b->entries();
        // The last argument is the room of the broadcast. The own id marks the own tab; further
        // down Ann's id marks the scene tab, although the publisher is the own user both times.
        Broadcast* own = Broadcasts::startPublish(c.me, Broadcast::LIVE, "s1", 100, "ru", 0, "mine", {}, c.me->id());
        QVERIFY(own);
        QVERIFY(b->tabMy->isBroadcast());
        QVERIFY(!b->tabScene->isBroadcast());
        Broadcasts::endBroadcast(own->id());
        QVERIFY(!b->tabMy->isBroadcast());
        Broadcast* guest = Broadcasts::startPublish(c.me, Broadcast::LIVE, "s2", 200, "ru", 0, "guest", {}, c.ann->id());
        QVERIFY(guest);
        QVERIFY(!b->tabMy->isBroadcast());
        QVERIFY(b->tabScene->isBroadcast());
        Broadcasts::endBroadcast(guest->id());
        QVERIFY(!b->tabScene->isBroadcast());
        // Two broadcasts have started and ended and the bar has entered no state, so the marks
        // were redrawn without a state change.
        QCOMPARE(b->entries(), entries);
    }

    void studioWithoutLegionSelectsNothing()
    {
        c.me->setLegionId(QString());
        const QString room = ZTChat::currentRoomId();
        // There is no legion room to go to, so the tab may change but the room must stay the one
        // selected before.
        bar()->setCurrentState("studio");
        QCOMPARE(ZTChat::currentRoomId(), room);
        QVERIFY(ZTChat::currentRoom()->lines().size() > 0);
    }

    // The list leaves invisible users out and puts higher fame first. Ann and Zed both have 10,
    // and Ann comes first.
    void userListFiltersAndSorts()
    {
        BoxChatUsers box;
        ChatRoom* room = make(uid(2));
        // Is put into the room like the others, so his absence from the list comes from the box
        // and not from the room.
        ZTUser* hidden = ChatFixture::named(4, "Hid");
        hidden->setPro_invisibility(true);
        c.ann->setFame(10);
        c.bob->setFame(500);
        ZTUser* zed = ChatFixture::named(5, "Zed");
        zed->setFame(10);
        room->addUsers({{c.ann->id(), c.ann}, {c.bob->id(), c.bob}, {hidden->id(), hidden}, {zed->id(), zed}});
        box.showRoom(room);
        QStringList nicks;
        for (int i = 0; i < box.usersModel()->count(); ++i)
            nicks << box.usersModel()->at(i)->nick();
        QCOMPARE(nicks, QStringList({"Bob", "Ann", "Zed"}));
        // Ann is listed already; adding her again must not make a second entry, so the count stays
        // at 3.
        box.addUser(c.ann);
        QCOMPARE(box.usersModel()->count(), 3);
        box.removeUserByUid(c.bob->id());
        QCOMPARE(box.usersModel()->count(), 2);
    }

    // In a general room the box loads the online friends once; an answer that a newer fill
    // overtook changes nothing.
    void friendsLoadOnceAndStaleAnswersDrop()
    {
        BoxChatUsers box;
        // Asking the pool for an unknown id gives a record at once, which can be marked online
        // before its nick is loaded.
        ZTUser* far = PoolUsers::getUserById(uid(6)); // not loaded yet
        far->setOnline(true);
        c.ann->setOnline(true);
        // Three cases in one list: online but not loaded, online and loaded, and uid(8), who is
        // never marked online and so must not show up.
        c.me->setFriends_uids({{far->id(), 1}, {c.ann->id(), 1}, {uid(8), 1}});
        // Drops the calls made while setting up, so the count below belongs to this fill alone.
        c.directory->calls.clear();
        box.showRoom(ZTChat::getRoomById("GEN_ru"));
        QVERIFY(box.loading());
        Timers::advance(500);
        QCOMPARE(c.directory->callsNamed("loadUsers").size(), 1);

        // Filling the box for another room while the load is still open makes the coming answer
        // out of date.
        ChatRoom* room = make(uid(3));
        room->addUser(c.bob);
        box.showRoom(room);
        // The late answer still fills in Far's record, but the list has to keep showing Bob's
        // room.
        c.answerDirectory({{uid(6), {{"id", uid(6)}, {"nick", "Far"}}}});
        QCOMPARE(box.usersModel()->count(), 1);
        QCOMPARE(box.usersModel()->at(0), c.bob);

        box.showRoom(ZTChat::getRoomById("GEN_ru")); // every record at hand: no load
        QCOMPARE(c.directory->callsNamed("loadUsers").size(), 0);
        // Far and Ann: the dropped answer was still of use, as Far's record is now loaded and
        // needs no second request.
        QCOMPARE(box.usersModel()->count(), 2);
        QVERIFY(!box.sorted());
    }

    // "off" takes a friend out of the general room's list; "onlineUpdate" fills it again. In a
    // user's room the list is that room's and neither touches it.
    void presenceReachesTheUserList()
    {
        // The layout's own list and not a local box, because the server calls below have to find
        // their way to it.
        BoxChatUsers* box = layout()->userList();
        c.ann->setOnline(true);
        c.bob->setOnline(true);
        c.me->setFriends_uids({{c.ann->id(), 1}, {c.bob->id(), 1}});
        box->showRoom(ZTChat::getRoomById("GEN_ru"));
        QCOMPARE(box->usersModel()->count(), 2);
        QVERIFY(c.f.serverCall("off", {c.ann->id()}));
        QCOMPARE(box->usersModel()->count(), 1);
        QCOMPARE(box->usersModel()->at(0), c.bob);
        // The first map holds the ids now online. Ann comes back and Bob, who is not named in it,
        // stays.
        QVERIFY(c.f.serverCall("onlineUpdate", {QVariantMap{{c.ann->id(), true}}, QVariantMap{}}));
        QCOMPARE(box->usersModel()->count(), 2);

        ChatRoom* room = make(uid(3));
        room->addUser(c.ann);
        ZTChat::selectRoom(uid(3));
        box->showRoom(room);
        // Two calls that would change a friends' list: Ann, who is in this room, goes off, and
        // Bob, who is not, is reported online. The list keeps Ann alone.
        QVERIFY(c.f.serverCall("off", {c.ann->id()}));
        QVERIFY(c.f.serverCall("onlineUpdate", {QVariantMap{{c.bob->id(), true}}, QVariantMap{}}));
        QCOMPARE(box->usersModel()->count(), 1);
        QCOMPARE(box->usersModel()->at(0), c.ann);
    }

    void userListTitles_data()
    {
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("key");
        QTest::newRow("own room") << uid(1) << "users_in_the_room";
        QTest::newRow("legion") << "l_" + QString(32, 'b') << "in_the_studio";
        QTest::newRow("city") << "r_5"
                              << "city_citizens";
        QTest::newRow("general") << "GEN_ru"
                                 << "friends_and_contacts";
        QTest::newRow("another's room") << uid(2) << "users_in_the_room";
    }
    void userListTitles()
    {
        QFETCH(QString, roomId);
        QFETCH(QString, key);
        c.me->setLegionId(QString(32, 'b'));
        // Own texts under the keys, so the result does not hang on the real translations.
        Str::setBundle("en", {{"users_in_the_room", "In the room"},
                              {"in_the_studio", "In the studio"},
                              {"city_citizens", "Citizens ({0})"},
                              {"friends_and_contacts", "Friends"}});
        const QString title = BoxChatUsers::titleFor(roomId, 7);
        // Compares just the part before the bracket: "Citizens ({0})" is cut to "Citizens ", since
        // the placeholder is replaced in the title.
        QVERIFY2(title.startsWith(Str::getBase(key).section('(', 0, 0)), qPrintable(title));
        // The count of 7 has to appear in each title, also where the text has no placeholder for
        // it.
        QVERIFY2(title.contains("7"), qPrintable(title));
    }

    // A click on another's line picks its author in the line's way of writing; the same
    // line again gives him up; the own line goes to editing.
    void lineClicks()
    {
        ChatRender* render = layout()->chatPanel()->renderObject();
        // Builds a line the way the server would deliver it. Privacy and type are set before
        // addMessage, so the line is made with its final kind.
        auto lineFrom = [](ZTUser* u, bool priv, int type = ZTChatMessage::NORMAL) {
            auto* m = ZTChatMessage::createFromFMS(QVariantMap{{"text", "x"}, {"fromId", u->id()}}, u, nullptr);
            m->isPriv = priv;
            m->type = type;
            return ZTChat::addMessage(m, "GEN_ru");
        };
        MessageRender* plain = lineFrom(c.ann, false);
        MessageRender* whisper = lineFrom(c.bob, true);
        MessageRender* shout = lineFrom(c.ann, false, ZTChatMessage::BIG);
        render->lineClicked(plain, nullptr, 0);
        QCOMPARE(ZTChat::touser(), c.ann);
        QCOMPARE(input()->currentState(), QString("normal"));
        render->lineClicked(whisper, nullptr, 0);
        QCOMPARE(ZTChat::touser(), c.bob);
        QCOMPARE(input()->currentState(), QString("whisper"));
        // Ann was not the addressee any more, yet the state goes straight to shout: a click takes
        // the line's kind and does not step through the cycle.
        render->lineClicked(shout, nullptr, 0);
        QCOMPARE(input()->currentState(), QString("shout"));
        // It is the same line that gives the addressee up. The click on another of Ann's lines
        // earlier chose her afresh.
        render->lineClicked(shout, nullptr, 0);
        QCOMPARE(ZTChat::touser(), nullptr);
        QCOMPARE(input()->currentState(), QString("nouser"));

        ZTChatMessage* edited = nullptr;
        // Takes the place of the editor and just notes which message it was given.
        ZTChat::hooks().editMessage = [&](ZTChatMessage* m) { edited = m; };
        MessageRender* own = lineFrom(c.me, false);
        render->lineClicked(own, nullptr, 0);
        QCOMPARE(edited, own->message());
        // Nobody was chosen before this click, so the own user must not have become his own
        // addressee.
        QCOMPARE(ZTChat::touser(), nullptr);
    }

    // A difference of exactly 30 px either way keeps the old width, 300 to 330 staying at 300; one
    // more pixel takes the new one. A laid-out width of 0 means there is no layout yet, so the new
    // width is used.
    void relayoutOnlyBeyond30Px_data()
    {
        QTest::addColumn<int>("laidOut");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("used");
        QTest::newRow("30 wider") << 300 << 330 << 300;
        QTest::newRow("31 wider") << 300 << 331 << 331;
        QTest::newRow("30 narrower") << 300 << 270 << 300;
        QTest::newRow("31 narrower") << 300 << 269 << 269;
        QTest::newRow("first layout") << 0 << 280 << 280;
    }
    void relayoutOnlyBeyond30Px()
    {
        QFETCH(int, laidOut);
        QFETCH(int, width);
        QFETCH(int, used);
        QCOMPARE(ChatRender::layoutWidth(laidOut, width), used);
    }

    // Ctrl-click removes only a removable line, and only once the server agreed; a refusal
    // leaves the line and says so.
    void ctrlClickDeletes_data()
    {
        QTest::addColumn<bool>("ownRoom"); // in his own room a user may remove lines
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("removed");
        QTest::newRow("not removable") << false << QVariant() << false << false;
        // A reply of 0 means the server agreed; 1 and 2 are refusals. The first row never asks, so
        // its empty reply is not used.
        QTest::newRow("accepted") << true << QVariant(0) << true << true;
        QTest::newRow("refused 1") << true << QVariant(1) << true << false;
        QTest::newRow("refused 2") << true << QVariant(2) << true << false;
    }
    void ctrlClickDeletes()
    {
        QFETCH(bool, ownRoom);
        QFETCH(QVariant, reply);
        QFETCH(bool, asked);
        QFETCH(bool, removed);
        const QString roomId = ownRoom ? c.me->id() : QString("GEN_ru");
        // The own room is not registered by init() and has to be made here; GEN_ru is there
        // already.
        ChatRoom* room = ownRoom ? make(roomId) : ZTChat::getRoomById(roomId);
        auto* m = ZTChatMessage::createFromFMS(QVariantMap{{"text", "hello"}, {"fromId", c.ann->id()}, {"time", 5000.0}},
                                               c.ann, nullptr);
        m->roomid = roomId;
        MessageRender* line = ZTChat::addMessage(m, roomId);
        QVERIFY(line);
        ChatRender* render = layout()->chatPanel()->renderObject();
        // The third argument carries the keyboard modifiers; the plain clicks in lineClicks() pass
        // 0.
        render->lineClicked(line, nullptr, Qt::ControlModifier);
        const auto calls = c.chat->callsNamed("removeMessage");
        QCOMPARE(calls.size(), asked ? 1 : 0);
        // Even where removal was asked for, the line has to be there still, because no answer has
        // come yet.
        QVERIFY(room->lines().contains(line));
        if (!asked)
            return;
        // Plays the server's answer by running the callback kept with the recorded call.
        calls.at(0).onResult(reply);
        // Removal counts either way: the line has left the room, or it stays and shows another
        // message in place of this one.
        QCOMPARE(!room->lines().contains(line) || line->message() != m, removed);
    }
};

// This main creates a QCoreApplication without any GUI, so a test that measures fonts does not
// belong here.
QTEST_GUILESS_MAIN(TestChatView)
#include "test_chatview.moc"
