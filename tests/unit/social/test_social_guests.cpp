// Guest cameras and invitation notices: the requester's waiting popup (publish, then ask on
// the publish answer, once; the answer table; the bar; parking; the owner's decision) and
// the owner's request item (the countdown, accept with its answer table, ignore and
// unignore); the two invitation notices and the ignore list.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "platform/clock/timers.h"
#include "social/guestcameras.h"
#include "social/invitepopups.h"
#include "unit/broadcast-kinds/kindsfixture.h"

#include <QtTest>

// Plays both sides of a guest-camera request, and the invitation notices, with user 1 as the local
// user. The fixture records outgoing calls, delivers server calls through server(), and lets a
// test answer a recorded call by hand. For the requester, offer() opens the waiting popup, and the
// publish answer must come before the question can be answered. For the owner, ownRoom() has to
// exist before request() can add a row. Countdowns run on Timers::advance(), so the times in the
// checks are exact.
class TestSocialGuests : public QObject
{
    Q_OBJECT
    KindsFixture f;

    // A failed check here marks the test as failed but returns only from this helper; the calling
    // test goes on.
    void server(const QString& name, const QVariantList& args) { QVERIFY(f.serverCall(name, args)); }
    static QString uid(int n) { return KindsFixture::uid(n); }

    // User 1 offers his camera to user 2's room through the kind panel's road.
    ZTPopUpWaitResponseSubCam* offer()
    {
        Broadcast* b = BroadcastKinds::newBroadcast(Broadcast::LIVE, uid(1));
        BroadcastKinds::start(b, KindsFixture::cam(2));
        return f.shownAs<ZTPopUpWaitResponseSubCam>();
    }
    void answer(const QString& name, const QVariant& reply)
    {
        const auto calls = f.chatCalls(name);
        QVERIFY2(!calls.isEmpty(), qPrintable(name));
        // Answers the latest call of that name. The check above leaves the helper when there is
        // none, as last() on an empty list is not allowed.
        calls.last().onResult(reply);
    }
    ChatRoom* ownRoom()
    {
        // The room carries its owner's id, which is how a request for user 1 finds it.
        auto* room = new ChatRoom(uid(1), uid(1));
        ZTChat::addRoom(room);
        return room;
    }
    UserToJoin* request(ChatRoom* room, int requester)
    {
        server("onQuestSubCam", {QVariantMap{{"ownerId", uid(requester)},
                                             {"type", "live"},
                                             {"startTS", 1700000000009.0},
                                             {"streamName", uid(requester)},
                                             {"roomId", uid(1)}}});
        // Returns the item of the last line, or null if the room is empty or that line is not a
        // request. After a dropped request this may be an older row, so a test for dropping must
        // compare the number of lines.
        return room->lines().isEmpty() ? nullptr : qobject_cast<UserToJoin*>(room->lines().last()->item());
    }

private slots:
    void init()
    {
        // The fixture has to be up before the two features are installed on it.
        f.setUpKinds();
        GuestCameras::install();
        Invitations::install();
    }
    void cleanup() { f.tearDownKinds(); }

    void publishesThenAsksOnce()
    {
        ZTPopUpWaitResponseSubCam* w = offer();
        QVERIFY(w);
        QVERIFY(w->hard() && w->hideCloseBut());
        QCOMPARE(f.chatCalls("publishBroadcast").size(), 1);
        QVERIFY(f.chatCalls("questSubCam").isEmpty()); // not before the publish answer
        // Answer 2 lets the offer go on to the question; refusedPublishAsksNothing uses 3 for a
        // refusal.
        f.answerLastPublish(2);
        const auto quest = f.chatCalls("questSubCam");
        QCOMPARE(quest.size(), 1);
        QCOMPARE(quest.first().args, (QVariantList{uid(2), Broadcast::LIVE, w->broadcast()->startTS(), uid(1)}));
        // Of the codes tried in these tests, 7 is the one that keeps the popup open and starts the
        // bar.
        answer("questSubCam", 7);
        QVERIFY(w->waiting());
        QCOMPARE(w->waitPercent(), 100);

        // Parked under another popup and back: nothing published or asked again; the bar waits.
        Timers::advance(3000);
        // The bar spans 30 seconds: 3000 ms passed leave 27000 of 30000, which is 90 percent.
        QCOMPARE(w->waitPercent(), 90);
        auto* other = new PopUpSystem(f.zt->popuper);
        f.zt->popuper->show(other);
        QVERIFY(!w->isShown());
        Timers::advance(3000);
        QCOMPARE(w->waitPercent(), 90);
        other->hide();
        QVERIFY(w->isShown());
        // Only the display stood still while parked. The time ran on, so 6000 ms have passed and
        // the bar drops from 90 straight to 80.
        QCOMPARE(w->waitPercent(), 80);
        QCOMPARE(f.chatCalls("publishBroadcast").size(), 1);
        QCOMPARE(f.chatCalls("questSubCam").size(), 1);
        // Brings the total to 29700 ms: the 300 ms left are exactly 1 percent. Another 100 ms
        // leave two thirds of a percent, shown as 0.
        Timers::advance(29700 - 6000);
        QCOMPARE(w->waitPercent(), 1);
        Timers::advance(100);
        QCOMPARE(w->waitPercent(), 0);
        QVERIFY(w->isShown()); // the server decides, not the bar

        // Cancel: closes, withdraws once, stops the offered broadcast.
        f.chat->calls.clear();
        w->cancelClick();
        QVERIFY(!f.shownAs<ZTPopUpWaitResponseSubCam>());
        QCOMPARE(f.chatCalls("unquestSubCam").size(), 1);
        QCOMPARE(f.chatCalls("unquestSubCam").first().args, (QVariantList{uid(2), true}));
        QCOMPARE(f.chatCalls("needRemoveCamera").size(), 1);
    }

    void questAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("banned") << 2 << "you_banned_and_dont_add_camera_to_other";
        QTest::newRow("closed") << 3 << "this_room_closed_and_you_dont_invite";
        QTest::newRow("tried") << 4 << "youve_tried_to_add_camera";
        QTest::newRow("own chat") << 5 << "you_cant_add_camera_in_your_chat";
        QTest::newRow("camera banned") << 6 << "you_camera_banned";
        QTest::newRow("full") << 8 << "cant_accommodate_more_cameras";
        QTest::newRow("guest") << 12 << "PopUpNeedAuth";
        // An unknown code shows no text but still closes the popup and withdraws the request.
        QTest::newRow("unknown") << 99 << "";
    }
    void questAnswers()
    {
        QFETCH(int, code);
        ZTPopUpWaitResponseSubCam* w = offer();
        f.answerLastPublish(2);
        const auto quest = f.chatCalls("questSubCam");
        QCOMPARE(quest.size(), 1);
        // The question was copied out before the list is cleared, so it can still be answered, and
        // the withdrawal is counted from zero.
        f.chat->calls.clear();
        quest.first().onResult(code);
        QVERIFY(!w || !w->isShown());
        QCOMPARE(f.chatCalls("unquestSubCam").size(), 1);
        QTEST(f.popupText(), "shown");
    }

    void refusedPublishAsksNothing()
    {
        ZTPopUpWaitResponseSubCam* w = offer();
        f.answerLastPublish(3);
        QVERIFY(!w || !w->isShown());
        QVERIFY(f.chatCalls("questSubCam").isEmpty());
    }

    void ownRoomPublishesNothing()
    {
        Broadcast* b = BroadcastKinds::newBroadcast(Broadcast::LIVE, uid(1));
        // The target camera belongs to user 1 himself, so there is no owner to ask: no popup opens
        // and no call goes out.
        BroadcastKinds::start(b, KindsFixture::cam(1, {}, 1700000000003.0));
        QVERIFY(!f.shownAs<ZTPopUpWaitResponseSubCam>());
        QVERIFY(f.chatCalls("publishBroadcast").isEmpty());
        QVERIFY(f.chatCalls("questSubCam").isEmpty());
        QVERIFY(f.chatCalls("unquestSubCam").isEmpty());
    }

    void ownerDecides()
    {
        // A second broadcast of the same user; it must survive when the offered one is removed.
        Broadcast* mine = KindsFixture::cam(1, {}, 1700000000005.0); // the public one in the own room
        ZTPopUpWaitResponseSubCam* w = offer();
        QPointer<Broadcast> offered = w->broadcast();
        f.answerLastPublish(2);
        answer("questSubCam", 7);
        // Another owner's decision is not this popup's.
        server("onMeUnquestSubCam", {uid(3), true});
        QVERIFY(w->isShown());

        // Decided while parked: kept, and the popup goes when it comes back.
        auto* other = new PopUpSystem(f.zt->popuper);
        f.zt->popuper->show(other);
        PoolUsers::getUserById(uid(2))->setNick("Anna");
        f.chat->calls.clear();
        server("onMeUnquestSubCam", {uid(2), false});
        // The offered broadcast is stopped at once, while the popup is still parked; only the
        // closing waits until the popup returns.
        QCOMPARE(f.chatCalls("needRemoveCamera").size(), 1);
        QCOMPARE(f.chatCalls("needRemoveCamera").first().args.value(1).toString(), offered->id());
        QVERIFY(Broadcasts::getBroadcast(mine->id()));
        other->hide();
        QVERIFY(!f.shownAs<ZTPopUpWaitResponseSubCam>());
        QVERIFY(f.chatCalls("unquestSubCam").isEmpty()); // the server's close withdraws nothing
        QCOMPARE(f.chatCalls("publishBroadcast").size(), 0);
    }

    void requestItem()
    {
        ChatRoom* room = ownRoom();
        UserToJoin* r = request(room, 4);
        QVERIFY(r);
        QCOMPARE(r->broadcast()->user()->id(), uid(4));
        AcceptSubCamElement item;
        item.setRecord(r);
        item.setOnStage(true);
        QCOMPARE(item.currentState(), QString("normal"));
        QVERIFY(item.camPreview());
        Timers::advance(100);
        // After 100 ms, 29.9 seconds remain; the fraction is cut off and 29 is shown.
        QCOMPARE(item.timeLeft(), 29);
        Timers::advance(28900);
        QCOMPARE(item.timeLeft(), 1); // 29.0 s
        QCOMPARE(item.currentState(), QString("normal"));
        // 0.9 seconds remain and show as 0, so the request counts as missed after 29.1 seconds,
        // not after 30.
        Timers::advance(100);
        QCOMPARE(item.timeLeft(), 0);
        QCOMPARE(item.currentState(), QString("missed"));
        QCOMPARE(r->state(), QString("missed"));

        // Ignore from "missed": his next request is dropped; after unignore it shows again.
        item.ignoreClick();
        QCOMPARE(r->state(), QString("ignore"));
        QVERIFY(f.zt->me->ignoreSubCams().contains(uid(4)));
        // request() would return the older row here, so dropping is shown by an unchanged number
        // of lines.
        const int lines = room->lines().size();
        request(room, 4);
        QCOMPARE(room->lines().size(), lines);
        // An item drawn anew takes the record's state on its first frame and does not count.
        AcceptSubCamElement again;
        again.setRecord(r);
        // The state lives in the record and not in the item, so a second item on the same record
        // shows "ignore" without having been clicked.
        QCOMPARE(again.currentState(), QString("ignore"));
        again.unignoreClick();
        QVERIFY(!f.zt->me->ignoreSubCams().contains(uid(4)));
        QVERIFY(request(room, 4));
        QCOMPARE(room->lines().size(), lines + 1);
        // Leaving the stage must also let go of the camera preview.
        item.setOnStage(false);
        QVERIFY(!item.camPreview());
    }

    void acceptAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("banned") << 2 << "you_banned_and_you_cant_add_camera_to_someone";
        QTest::newRow("closed") << 3 << "room_closed_and_youre_not_invited";
        QTest::newRow("tried") << 4 << "youve_tried_to_add_camera";
        QTest::newRow("own chat") << 5 << "cant_add_camera_in_your_chat";
        QTest::newRow("camera banned") << 6 << "your_camera_banned";
        // Success is silent: the row already shows "accept", so no popup is expected.
        QTest::newRow("done") << 7 << "";
        QTest::newRow("full") << 8 << "cant_accommodate_more_cameras";
        QTest::newRow("guest") << 12 << "PopUpNeedAuth";
        QTest::newRow("unknown") << 1 << "";
    }
    void acceptAnswers()
    {
        QFETCH(int, code);
        ChatRoom* room = ownRoom();
        AcceptSubCamElement item;
        item.setRecord(request(room, 5));
        item.acceptClick();
        QCOMPARE(item.currentState(), QString("accept")); // at once
        const auto add = f.chatCalls("addSubCam");
        QCOMPARE(add.size(), 1);
        // The requester's id, type, start time and stream name come back just as request()
        // delivered them, so the server can match the camera.
        QCOMPARE(add.first().args, (QVariantList{uid(5), QString("live"), 1700000000009.0, uid(5)}));
        add.first().onResult(code);
        // A refusal raises a popup but does not take the row out of "accept".
        QCOMPARE(item.currentState(), QString("accept"));
        QTEST(f.popupText(), "shown");
    }

    void requestWithoutOwnRoomIsDropped()
    {
        // The only room added belongs to user 2; without a room of user 1 the request must not
        // land in somebody else's.
        QPointer<ChatRoom> other = new ChatRoom(uid(2), uid(2));
        ZTChat::addRoom(other);
        server("onQuestSubCam", {QVariantMap{{"ownerId", uid(4)}, {"type", "live"}, {"startTS", 1.0}}});
        QVERIFY(other->lines().isEmpty());
    }

    void invitations()
    {
        server("onAddMeInvite", {QVariantMap{{"id", uid(2)}, {"nick", "Anna"}}});
        auto* add = f.shownAs<ZTPopupAddMeInvite>();
        QVERIFY(add);
        QCOMPARE(add->user()->id(), uid(2));
        add->goClick();
        // Going there moves the navigator to the inviter's room and closes the notice.
        QCOMPARE(RoomNavigator::currentRoomId(), uid(2));
        QVERIFY(!f.shownAs<ZTPopupAddMeInvite>());

        server("onRemoveMeInvite", {QVariantMap{{"id", uid(2)}}});
        auto* removed = f.shownAs<ZTPopupRemoveMeInvite>();
        QVERIFY(removed);
        removed->ignoreClick();
        QVERIFY(f.zt->me->ignoreInvites().contains(uid(2)));
        QVERIFY(!f.shownAs<ZTPopupRemoveMeInvite>());
        // Ignoring was chosen on the removal notice, yet it silences both kinds from this user.
        server("onAddMeInvite", {QVariantMap{{"id", uid(2)}}});
        server("onRemoveMeInvite", {QVariantMap{{"id", uid(2)}}});
        QVERIFY(!f.zt->popuper->currentPopup());
    }

    // The notices' line follows the inviter's sex; an invitation from the owner of the chat
    // room the user is in takes him into that room again, whatever the navigator shows.
    void invitationWordingAndRoom()
    {
        // Sex is the directory's, on the pool's record of the inviter.
        PoolUsers::getUserById(uid(3))->setSex(true);
        // In these records true selects the "_her" wording and false the plain key.
        PoolUsers::getUserById(uid(4))->setSex(false);
        server("onAddMeInvite", {QVariantMap{{"id", uid(3)}}});
        auto* her = f.shownAs<ZTPopupAddMeInvite>();
        QVERIFY(her);
        QCOMPARE(her->textKey(), QString("invite_text_her"));
        // The notice is closed before the next one arrives, so the following lookup cannot meet an
        // earlier popup.
        f.zt->popuper->hideAll();
        server("onRemoveMeInvite", {QVariantMap{{"id", uid(4)}}});
        auto* his = f.shownAs<ZTPopupRemoveMeInvite>();
        QVERIFY(his);
        QCOMPARE(his->textKey(), QString("uninvite_text"));
        f.zt->popuper->hideAll();

        QPointer<ChatRoom> chat = new ChatRoom(uid(5), uid(5));
        ZTChat::addRoom(chat);
        ZTChat::selectRoom(uid(5));
        QCOMPARE(ZTChat::currentRoomId(), uid(5));
        // The chat stays in room 5 while the navigator points at 6, so the two disagree when the
        // invitation comes. The navigator must return to 5 without a click.
        RoomNavigator::setCurrentRoomId(uid(6));
        server("onAddMeInvite", {QVariantMap{{"id", uid(5)}}});
        QCOMPARE(RoomNavigator::currentRoomId(), uid(5));
        f.zt->popuper->hideAll();
        // The test frees the room itself; through the QPointer this is a harmless delete of null
        // if the room is already gone.
        delete chat.data();
    }
};

QTEST_MAIN(TestSocialGuests)
#include "test_social_guests.moc"
