// The hooks that join the UI kit, the picture loader and the chat's sounds to the client.
#include "../session/sessionfixture.h"

#include "app/layout/ztlayout.h"
#include "app/wiring/wiring.h"
#include "ui/bitmaploadermanager.h"
#include "ui/buts/uisound.h"
#include "ui/uicontext.h"
#include "ui/userwidgets.h"
#include "user/poolusers.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "payment/payment.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "layout/display/previewer.h"
#include "layout/display/ztdisplaystream.h"
#include "broadcast-kinds/watchcard.h"
#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "ui/smarttext.h"

#include "support/recordingnam.h"


// Checks that Wiring::install really connects separate parts of the client: a test triggers one
// end, such as a header click, a server call, a UI kit request or a chat signal, and looks for the
// effect at the other end. init() builds a session whose chat and directory links have succeeded
// and then installs the wiring on it. Much of what is joined is static, so cleanup() takes the UI
// kit's hooks off before the session goes. Directory replies are given by hand and time is moved
// by hand, so the moments between request and answer can be checked.
class TestWiring : public QObject
{
    Q_OBJECT
    SessionFixture f;
    static QString uid(int n) { return SessionFixture::uid(n); }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
        // Comes last because it is given the client that setUp() creates.
        Wiring::install(f.zt.get());
    }
    void cleanup()
    {
        UiContext::reset();
        // The picture test hands over a network manager that lives on its own stack and is gone by
        // now, so the static pointer is cleared before anything else can use it.
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
        BitmapLoaderManager::reset();
        f.tearDown();
    }

    // The room header's links lead somewhere: "Schedule" opens the broadcaster's time table
    // (the own one with its editor); with no room games built, their entries stay hidden.
    void roomHeaderLinksLeadSomewhere()
    {
        f.logInAs(uid(1));
        ZTDisplayStream* area = f.zt->ztlayout->stream;
        // The header takes the user from this static field, and that choice decides between the
        // plain time table and the one with the editor.
        ZTDisplayStream::ownerUser = PoolUsers::getUserById(uid(2));
        area->onTimeTableClick();
        ZTPopup* shown = f.zt->popuper->currentPopup();
        QVERIFY(shown);
        // The type is read by name from the meta object, and the user below through a property, so
        // the test does not depend on the popup's C++ class.
        QCOMPARE(QString(shown->metaObject()->className()), QString("PopUpTimeTable"));
        QCOMPARE(shown->property("user").value<QObject*>(), static_cast<QObject*>(PoolUsers::getUserById(uid(2))));
        f.zt->popuper->hideAll();
        ZTDisplayStream::ownerUser = f.zt->me;
        area->onTimeTableClick();
        QVERIFY(f.zt->popuper->currentPopup());
        QCOMPARE(QString(f.zt->popuper->currentPopup()->metaObject()->className()), QString("PopUpTimeTableMe"));
        f.zt->popuper->hideAll();
        QVERIFY(ZTDisplayStream::gamesAvailable());
    }

    // The own studio box's frames go to the preview upload.
    void studioFramesBecomeThePreview()
    {
        f.logInAs(uid(1));
        QImage frame(100, 50, QImage::Format_RGB32);
        frame.fill(Qt::cyan);
        KindHooks::get().updateGDPreview(frame);
        // The point (120, 90) lies outside the 100 x 50 frame, so the preview is larger than the
        // frame and cannot be a plain copy placed at its corner.
        QCOMPARE(Previewer::bdPreview().pixelColor(120, 90), QColor(Qt::cyan));
    }

    void userLoaderAsksTheDirectoryAndDropsGoneWidgets()
    {
        QObject* got = nullptr;
        QObject widget;
        UiContext::loadUser(uid(1), &widget, [&](QObject* u) { got = u; });
        bool lateCall = false;
        auto* gone = new QObject;
        UiContext::loadUser(uid(2), gone, [&](QObject*) { lateCall = true; });
        // Deleted while its request is still waiting. Its callback must not run, though its id is
        // still part of the request below.
        delete gone;
        QVERIFY(!got);

        // Requests are collected before they are sent: after 500 ms the two ids go out in one
        // loadUsers call, in the order they were asked for. Until then no callback has run.
        Timers::advance(500);
        const auto calls = f.directory->callsNamed("loadUsers");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args.value(0).toList(), (QVariantList{uid(1), uid(2)}));
        f.answerDirectory({{uid(1), {{"nick", "Ann"}}}});
        QVERIFY(got);
        QCOMPARE(got, PoolUsers::getUserById(uid(1)));
        QCOMPARE(got->property("nick").toString(), QString("Ann"));
        QVERIFY(!lateCall);

        // A guest id needs no directory.
        QObject* guest = nullptr;
        // The callback runs before loadUser returns, with no time passing and no answer given; a
        // null receiver is accepted here.
        UiContext::loadUser("g7", nullptr, [&](QObject* u) { guest = u; });
        QVERIFY(guest);
    }

    // Nick badges follow the crowns and moderators the server pushes, with no field of the
    // user changing.
    void nickBadgesFollowTheServersRoles()
    {
        ZTUser* queen = PoolUsers::getUserById(uid(20));
        ZTUser* moder = PoolUsers::getUserById(uid(22));
        UserNickLogic queenNick, moderNick;
        // The user is set once and not again, so a later change of icon can only come from the
        // badge listening to the roles.
        queenNick.setUser(queen);
        moderNick.setUser(moder);
        QCOMPARE(queenNick.icon(), QString("fame_0"));
        // The fifth argument names the crowned user and the seventh maps the moderators, which
        // gives uid(20) the crown and uid(22) the moderator badge.
        QVERIFY(f.serverCall("init", {QVariantList{100, 300, 600}, 106, QVariantMap{}, "http://page", uid(20),
                                      uid(21), QVariantMap{{uid(22), 101}, {uid(23), 102}}, QVariantMap{},
                                      1735189200000.0, QVariantMap{}}));
        QCOMPARE(queenNick.icon(), QString("crown_18x16"));
        QCOMPARE(moderNick.icon(), QString("chat_moder_perm"));
        // The new map replaces the old one instead of adding to it: uid(22) is not in it and loses
        // the badge, as uid(20) loses the crown to uid(25).
        QVERIFY(f.serverCall("updateInitData", {uid(25), uid(21), QVariantMap{{uid(23), 102}}}));
        QCOMPARE(queenNick.icon(), QString("fame_0"));
        QCOMPARE(moderNick.icon(), QString("fame_0"));
    }

    // The running own broadcast's statistics grow by what the server's coin and fame totals
    // change, counted before the own record takes them; with no own broadcast running nothing
    // counts.
    void moneyAndFameCountInTheBroadcastsStatistics()
    {
        ZTUserMe* me = f.logInAs(uid(1));
        me->setMoney(100);
        me->setFame(40);
        // The coins go from 100 to 110, but no own broadcast is running, so the counter stays at
        // 0. The record did take the 110, which is why it is set back to 100 below.
        QVERIFY(f.serverCall("updateMoneyAndFame", {110, 40}));
        QCOMPARE(PopUpBroadcatStats::newMoney, 0);
        me->setMoney(100);
        PopUpBroadcatStats::ownBroadcastStarted();
        // Set after the start and not zero, so the result shows that changes are added to what is
        // already there.
        PopUpBroadcatStats::newMoney = 3;
        PopUpBroadcatStats::newFame = 0;
        // The changes are measured against the record's old values: 100 to 90 is -10, then 90 to
        // 120 is +30, and fame goes from 40 to 55 once. If the record were updated first, each
        // difference would be 0.
        QVERIFY(f.serverCall("updateMoneyAndFame", {90, 55}));
        QVERIFY(f.serverCall("updateMoneyAndFame", {120, 55}));
        QCOMPARE(PopUpBroadcatStats::newMoney, 3 - 10 + 30);
        QCOMPARE(PopUpBroadcatStats::newFame, 15);
        QCOMPARE(me->money(), 120);
    }

    // A watch link that came without its broadcast opens the card of the user's public one
    // once there is one; before, it says the broadcast has ended.
    void watchLinkWithoutItsBroadcastFindsThePublicOne()
    {
        f.logInAs(uid(1));
        SmartText line;
        // The link holds only the user's id, since there is no broadcast to give it.
        line.addWatchLink(nullptr, uid(3));
        const SmartElement* link = nullptr;
        for (const SmartElement& e : line.elements())
            if (e.isClickable())
                link = &e;
        QVERIFY(link);
        link->click();
        QVERIFY(qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup()));
        // Closed so that the popup found after the second click is a new one.
        f.zt->popuper->hideAll();

        ZTUser* owner = PoolUsers::getUserById(uid(3));
        Broadcast* live = Broadcasts::startPublish(owner, Broadcast::LIVE, uid(3), 1000, "ru", 0, "live", {}, uid(3));
        QCOMPARE(Broadcasts::getPublicBroadcastByUid(uid(3)), live);
        // The same element is clicked again without rebuilding the line, so the broadcast has to
        // be looked up at the click and not when the link was made.
        link->click();
        auto* card = qobject_cast<PopUpWatchAccept*>(f.zt->popuper->currentPopup());
        QVERIFY(card);
        QCOMPARE(card->broadcast(), live);
        f.zt->popuper->hideAll();
    }

    // A system line is from the user it names, and from nobody when it names none.
    void systemLinesComeFromTheGivenUser()
    {
        f.logInAs(uid(1));
        auto* gen = new ChatRoom("GEN_ru", "GEN_ru", ZTChat::notifier());
        // System lines go to the selected room, so the room must be added and selected before the
        // first line is sent.
        ZTChat::addRoom(gen);
        ZTChat::selectRoom("GEN_ru");
        ZTUser* friendUser = PoolUsers::getUserById(uid(2));
        QVERIFY(SharedPopups::systemLine("your_friend_enter_the_chat", friendUser));
        QVERIFY(SharedPopups::systemLine("plain"));
        // Checked before the messages are read: on a mismatch the test returns here and does not
        // index past the end.
        QCOMPARE(gen->messages().size(), 2);
        QCOMPARE(gen->messages().at(0)->type, ZTChatMessage::MSG_SYSTEM);
        QCOMPARE(gen->messages().at(0)->from.data(), friendUser);
        QVERIFY(!gen->messages().at(1)->from);
    }

    // What the log-in starts runs in the log-in's order: the own record filled (its achievements
    // asked for), deep links on the filled record, the
    // web stage with the session id, the unread letters before the idols, the followed users'
    // shows, the rest after.
    void logInRunsItsStepsInOrder()
    {
        RecordingNam nam;
        JSONAPI::setNetwork(&nam);
        QStringList steps;
        // Requests, signals and the promo popup all write to one list, so their order across these
        // different sources can be compared. A request is noted by the last part of its path.
        nam.onRequest = [&](const QUrl& u) { steps << u.path().section('/', -1); };
        ZTTranslatorClient* session = f.zt->connector->client();
        QObject scope;
        // scope is the context of the connections and is destroyed before steps, so no lambda can
        // run on a list that is gone. The session id is noted to show that it is still empty at
        // this point and set by sessionStarted.
        connect(session, &ZTTranslatorClient::ownRecordFilled, &scope,
                [&] { steps << "record:" + f.zt->me->id() + ":" + f.zt->config->sessionId(); });
        connect(session, &ZTTranslatorClient::sessionStarted, &scope,
                [&] { steps << "session:" + f.zt->config->sessionId(); });
        connect(f.zt->popuper, &ZTPopuper::currentPopupChanged, &scope, [&] {
            if (qobject_cast<PopUpSalePromo*>(f.zt->popuper->currentPopup()))
                steps << "promo";
        });
        // Set before the log-in, whose last expected step is the sale promo popup.
        ServerState::instance()->setDoubleCoins(true);
        QVERIFY(f.serverCall("logIn", {QVariantMap{{"id", uid(1)}, {"nick", "Me"}, {"sessionId", "s-9"}}, QVariant(),
                                       false, "c"}));
        // Detached before the comparison, because a failing QCOMPARE returns at once and would
        // leave JSONAPI with a pointer to the local nam.
        nam.onRequest = nullptr;
        JSONAPI::setNetwork(nullptr);
        // get_user_actions stands before the record step, so the achievements are requested while
        // the record is being filled, before its signal.
        QCOMPARE(steps, (QStringList{"get_user_actions", "record:" + uid(1) + ":", "session:s-9",
                                     "get_letters_unread", "get_idols", "get_tvshows_idols", "promo"}));
    }

    void kitErrorsAndUncaughtErrorsReachLastError()
    {
        UiContext::reportError("Equalizer.calc: no mixer");
        QCOMPARE(ZT::lastError(), QString("Equalizer.calc: no mixer"));
        // The query part of the address is cut off before the text is kept, so the session id in
        // it does not show up in lastError().
        ZT::uncaughtError("boom at http://host/p?session_id=secret");
        QCOMPARE(ZT::lastError(), QString("boom at http://host/p"));
    }

    void gaePicturesComeFromTheCloudApiBase()
    {
        // With an empty base the comparison below would pass on a bare relative path and prove
        // nothing.
        QVERIFY(!PreloaderConfig::GAE_URL.isEmpty());
        RecordingNam nam;
        BitmapLoaderManager::setNetworkAccessManager(&nam);
        QObject receiver;
        BitmapLoaderManager::loadGAEImage("flag.png", &receiver, [](const QImage&) {});
        QCOMPARE(nam.urls.size(), 1);
        // The loader adds "img/" and the name to the base as it stands, so the slash between them
        // has to be part of GAE_URL.
        QCOMPARE(nam.urls.first().toString(), PreloaderConfig::GAE_URL + "img/flag.png");
        // Local-test pictures stay off.
        BitmapLoaderManager::loadImage("x.png", &receiver, [](const QImage&) {});
        QCOMPARE(nam.urls.size(), 1);
    }

    void chatSoundRequestsPlayTheAppSoundsWhenEnabled()
    {
        const QString priv = f.zt->soundPrivateMessage.source();
        const QString pub = f.zt->soundPublicMessage.source();
        QCOMPARE(priv, QString("qrc:/zt/sounds/private_message.wav"));
        QCOMPARE(pub, QString("qrc:/zt/sounds/public_message.wav"));
        // QFile needs the ":/" form of a resource path, while the sound sources above use the
        // "qrc:/" URL form of the same files.
        QVERIFY(QFile::exists(":/zt/sounds/private_message.wav"));
        QVERIFY(QFile::exists(":/zt/sounds/public_message.wav"));
        // The counters are kept per source and may already hold requests, so the checks compare
        // with the values read here.
        const int priv0 = UiSound::requested(priv);
        const int pub0 = UiSound::requested(pub);

        emit ZTChat::notifier()->privateSound();
        QCOMPARE(UiSound::requested(priv), priv0 + 1);
        QCOMPARE(UiSound::requested(pub), pub0);
        emit ZTChat::notifier()->publicSound();
        QCOMPARE(UiSound::requested(pub), pub0 + 1);

        // The switch is read when a signal arrives: turning it off silences both sounds without
        // installing the wiring again, and the counts stay as they were.
        f.zt->systemSoundsEnabled = false;
        emit ZTChat::notifier()->privateSound();
        emit ZTChat::notifier()->publicSound();
        QCOMPARE(UiSound::requested(priv), priv0 + 1);
        QCOMPARE(UiSound::requested(pub), pub0 + 1);
    }
};

// Runs with a GUI application, unlike the tests that need only a core one.
QTEST_MAIN(TestWiring)
#include "test_wiring.moc"
