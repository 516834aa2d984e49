/*
 * Plays the server's part against a logged-in session and checks what the user gets to see and
 * what is stored. init() connects both links, logs in as uid(1) and adds a chat room. A test then
 * makes a server call through serverCalls() or opens a popup itself. Requests that go out wait in
 * nam or on the directory link until the test answers them, and delayed work runs when
 * Timers::advance() moves the time on. Results are read from the popup layer, the user's record,
 * the system lines and the room.
 */
#include "../session/sessionfixture.h"

#include "broadcast-kinds/broadcaststats.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "layout/user/friends.h"
#include "support/scriptednam.h"
#include "translator/callbackrouter.h"
#include "user/poolusers.h"
#include "utils/str.h"

// Friendship requests, new fans and the friends box, through the session's router over fake
// links and a scripted cloud API.
class TestFriends : public QObject
{
    Q_OBJECT
    SessionFixture f;
    std::unique_ptr<ScriptedNam> nam;
    ZTUserMe* me = nullptr;
    QStringList lines; // system lines
    ChatRoom* room = nullptr;

    static QString uid(int n) { return SessionFixture::uid(n); }

    // A server call, as the chat server makes it.
    void serverCalls(const char* name, const QVariantList& args)
    {
        // The router finds the handler by the call's name, as for a real message, so a name nobody
        // registered fails the test here.
        QObject* h = f.zt->connector->router()->handlerOf(QString::fromLatin1(name));
        QVERIFY2(h, name);
        // Takes three arguments at most. Entries left empty are ignored by invokeMethod(), so
        // shorter calls work too. Each argument is passed as a QVariant, so the handler's
        // parameters must have that type.
        QGenericArgument a[3];
        for (int i = 0; i < args.size(); ++i)
            a[i] = Q_ARG(QVariant, args[i]);
        QVERIFY(QMetaObject::invokeMethod(h, name, a[0], a[1], a[2]));
    }
    // The asker's number goes out twice, plain and as the uid made from it, followed by the nick.
    void ask(int n, const QString& nick) { serverCalls("onAskFriendship", {QString::number(n), uid(n), nick}); }

    PopupFriendshipRequest* shown() const
    {
        // Null when the layer is empty or another kind of popup is on top, so it also serves as
        // the check that no request is shown.
        return qobject_cast<PopupFriendshipRequest*>(f.zt->popuper->currentPopup());
    }
    // An empty string stands for no request, or for one without a user.
    QString shownAsker() const { return shown() && shown()->user ? shown()->user->id() : QString(); }

    // Nothing else writes in the room here.
    int fanLines() const { return int(room->lines().size()); }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
        // The scripted network is in place before the log-in, so requests made from there on
        // already reach it.
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.zt->config->setInstId("_definst_");
        me = f.logInAs(uid(1));
        lines.clear();
        AppHooks::get().addSystemMessage = [this](const QString& t, QObject*, QObject*, QObject*, const QVariant&) {
            lines << t;
            return true;
        };
        room = new ChatRoom("GEN_ru", "", ZTChat::notifier());
        ZTChat::addRoom(room);
        // Logging in makes calls of its own; they are dropped so that a test sees only those it
        // causes.
        f.directory->calls.clear();
    }
    void cleanup()
    {
        // JSONAPI holds a bare pointer to the network, so it has to let go before nam is
        // destroyed.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        f.tearDown();
    }

    void newerRequestReplacesTheShownOne()
    {
        // An ordinary popup underneath shows the difference: it is parked by the first request and
        // stays parked, while a request replaced by a newer one never joins it.
        ZTPopup* under = new ZTPopup(f.zt->popuper);
        f.zt->popuper->show(under);
        ask(2, "Anna");
        QCOMPARE(shownAsker(), uid(2));
        // The record takes what the server says of the asker.
        QCOMPARE(PoolUsers::getUserById(uid(2))->nick(), QString("Anna"));
        QCOMPARE(PoolUsers::getUserById(uid(2))->zelvara_id(), QString("2"));
        ask(3, "Boris");
        QCOMPARE(shownAsker(), uid(3));
        // The first request is gone, neither parked nor answered: its asker may ask again.
        QCOMPARE(f.zt->popuper->queue(), QList<ZTPopup*>{under});
        QVERIFY(!PopupFriendshipRequest::ignore_users.contains(uid(2)));
        ask(2, "Anna");
        QCOMPARE(shownAsker(), uid(2));
    }

    void ignoredAskerOrGuestLeavesTheShownRequest()
    {
        ask(2, "Anna");
        shown()->ignore();
        QVERIFY(!shown());
        QVERIFY(PopupFriendshipRequest::ignore_users.contains(uid(2)));
        ask(3, "Boris");
        QCOMPARE(shownAsker(), uid(3));
        // Being ignored stops the popup but not the record: the asker's new nick is still stored.
        ask(2, "Anna again");
        QCOMPARE(shownAsker(), uid(3));
        QCOMPARE(PoolUsers::getUserById(uid(2))->nick(), QString("Anna again"));
        // A guest's id, with its leading g, cannot ask for friendship, so the shown request stays.
        serverCalls("onAskFriendship", {"7", "g123", "Guest"});
        QCOMPARE(shownAsker(), uid(3));
        QCOMPARE(f.zt->popuper->queueLength(), 0);
    }

    // The list of ignored askers is static and is not tied to a connection, so a second log-in
    // does not let the same asker through.
    void ignoreOutlastsAReconnect()
    {
        ask(2, "Anna");
        shown()->ignore();
        f.chat->fail();
        // Gives the client time to try again before the new attempt is let through.
        Timers::advance(6000);
        f.chat->succeed();
        f.logInAs(uid(1));
        ask(2, "Anna");
        QVERIFY(!shown());
    }

    void acceptAddsTheFriendOnlyOnOk_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("added");
        // The reply has to be the JSON string "ok". The bare word is not valid JSON, and the
        // number 1 is valid but not a string, so neither adds a friend.
        QTest::newRow("ok") << QByteArray("\"ok\"") << true;
        QTest::newRow("other text") << QByteArray("\"no such request\"") << false;
        QTest::newRow("not json") << QByteArray("ok") << false;
        QTest::newRow("a number") << QByteArray("1") << false;
    }
    void acceptAddsTheFriendOnlyOnOk()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, added);
        ask(2, "Anna");
        shown()->accept();
        // The popup closes as soon as the user accepts, while the request is still waiting. A
        // refusal therefore has to be reported in a new popup.
        QVERIFY(!shown());
        const auto sent = nam->pending("add_friendship");
        QCOMPARE(sent.var("friend_id"), QString("2"));
        QCOMPARE(sent.var("friend_md5id"), uid(2));
        QCOMPARE(sent.var("inst"), QString("_definst_"));
        QVERIFY(nam->answer("add_friendship", reply));
        QCOMPARE(me->friends_uids().contains(uid(2)), added);
        QCOMPARE(lines, added ? QStringList{Str::getBase("friend_added")} : QStringList{});
        QCOMPARE(f.popupText(), added ? QString() : Str::getBase("error"));
    }

    void aFanIsAnnouncedOncePerRunAndStoredEachTime()
    {
        // Starts the broadcast for which newFans is kept.
        PopUpBroadcatStats::ownBroadcastStarted();
        serverCalls("onAddFan", {uid(5)});
        // The load of the fan's record goes out after a delay, so time has to pass before the
        // directory can answer it.
        Timers::advance(1000);
        f.answerDirectory();
        QCOMPARE(fanLines(), 1);
        QVERIFY(me->ignoreAddFans().contains(uid(5)));
        QVERIFY(PopUpBroadcatStats::newFans.contains(uid(5)));
        // Removing a fan clears newFans but not ignoreAddFans. The second onAddFan therefore
        // stores the fan again without a second line in the room.
        serverCalls("onRemoveFan", {uid(5)});
        QVERIFY(!PopUpBroadcatStats::newFans.contains(uid(5)));
        serverCalls("onAddFan", {uid(5)});
        Timers::advance(1000);
        f.answerDirectory();
        QCOMPARE(fanLines(), 1);
        QVERIFY(PopUpBroadcatStats::newFans.contains(uid(5)));
        PopUpBroadcatStats::ownBroadcastEnded();
    }

    void friendsBoxCountsOnlyVisibleFriendsOnline()
    {
        me->setFriends_uids({{uid(2), true}, {uid(3), true}, {uid(4), true}});
        ServerState::instance()->setOnlineUsers({{uid(2), true}, {uid(3), true}});
        // A stale number, there to show that the box works out its own count and overwrites this
        // one.
        me->setFriendsOnline(9);
        auto* popup = new PopUpFriends(f.zt->popuper);
        f.zt->popuper->show(popup);
        BoxFriends* box = popup->boxFriends();
        QCOMPARE(BoxFriends::currentBox.data(), box);
        QCOMPARE(box->state(), QString("loading"));
        Timers::advance(1000);
        // A copy, taken before the list is cleared, so the loop is not disturbed by calls made
        // while the answers come in.
        const auto pending = f.directory->callsNamed("loadUsers");
        f.directory->calls.clear();
        QVERIFY(!pending.isEmpty());
        for (const auto& call : pending) {
            QVariantMap users;
            for (const QVariant& id : call.args.value(0).toList()) {
                QVariantMap r{{"nick", "n" + id.toString().right(1)}};
                if (id.toString() == uid(3)) // PRO and invisible
                    r.insert({{"pro_expires", 4102444800000.0}, {"pro_invisibility", true}});
                users.insert(id.toString(), r);
            }
            // The call's second argument goes back unchanged, which ties the answer to its
            // request.
            UserLoaderGAE::connection()->onLoadUsers(users, call.args.value(1));
        }
        QCOMPARE(box->state(), QString("normal"));
        // All three friends are listed. Two are online by the server's word, but uid(3) is
        // invisible, so the count is 1.
        QCOMPARE(box->users().count(), 3);
        QCOMPARE(me->friendsOnline(), 1.0);
        QCOMPARE(box->onlineText(), Str::getBase("friends_online", {"1"}));
        // Off stage under another popup, on stage again when it closes.
        f.zt->popuper->show(new ZTPopup(f.zt->popuper));
        QVERIFY(!BoxFriends::currentBox);
        f.zt->popuper->hide();
        QCOMPARE(BoxFriends::currentBox.data(), box);
    }

    // With nobody to load, the box skips the loading state and shows its empty text straight away.
    void emptyFriendSetIsEmptyAtOnce()
    {
        me->setFriends_uids({});
        auto* popup = new PopUpFriends(f.zt->popuper);
        f.zt->popuper->show(popup);
        QCOMPARE(popup->boxFriends()->state(), QString("empty"));
        QCOMPARE(popup->boxFriends()->emptyTxt(), Str::getBase("you_have_no_friends"));
        // Leaves time for any delayed load to go out before the calls are checked.
        Timers::advance(2000);
        // Only the own record is asked for (the profile refresh), no friends.
        for (const auto& c : f.directory->callsNamed("loadUsers"))
            QCOMPARE(c.args.value(0).toList(), QVariantList{uid(1)});
    }
};

QTEST_MAIN(TestFriends)
#include "test_friends.moc"
