// The broadcast record and the registry: ids, ratings, preview addresses, startPublish and
// the refill from the chat server's init.

#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "unit/display/displayfixture.h"

#include <QSignalSpy>
#include <QtTest>

// Checks broadcast records along two paths: built directly or read by importFromFMS, which leaves
// the registry alone, and registered through startPublish, the fixture's cameras, a server call or
// a refill. Where owners must first be looked up, a test makes the call, advances the virtual
// timers and then lets the fixture answer the directory, and that order has to be kept. Settings,
// clock, registry and user pool are reached through static calls and so shared, which is why the
// fixture is set up and torn down around each test. User 1 is the one logged in; higher numbers
// stand for other people.
class TestDisplayBroadcasts : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    QList<QPointer<ChatRoom>> rooms; // deleted once the registry has let go of them

    static ZTUser* user(int n) { return PoolUsers::getUserById(DisplayFixture::uid(n)); }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row starts
    // from a fresh display and not from what the previous row registered.
    void init()
    {
        f.setUpDisplay();
        f.logInAs(DisplayFixture::uid(1));
    }
    void cleanup()
    {
        f.tearDownDisplay();
        // A QPointer turns null when its room is destroyed elsewhere, and deleting null does
        // nothing, so a room that is already gone is not deleted twice.
        for (const auto& r : std::as_const(rooms))
            delete r.data();
        rooms.clear();
    }

    // An id from a whole-millisecond start is plain digits; other starts their shortest text.
    void idTexts_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole ms") << 1700000000123.0 << "1700000000123";
        QTest::newRow("zero") << 0.0 << "0";
        // 1e21 is a whole number that a double holds exactly, yet shortest-form formatting would
        // normally switch to an exponent here. The row pins plain digits, since this text becomes
        // part of the id.
        QTest::newRow("beyond 2^53 stays digits") << 1e21 << "1000000000000000000000";
        QTest::newRow("fraction") << 1700000000123.5 << "1700000000123.5";
        // 0.1 has no exact double, so printing it at full precision would show a long tail. The
        // shortest text that reads back as the same number is expected.
        QTest::newRow("short fraction") << 0.1 << "0.1";
    }
    void idTexts()
    {
        QFETCH(double, start);
        QFETCH(QString, text);
        QCOMPARE(Broadcast::numberText(start), text);
        // The id joins owner, kind and start with underscores, so the row "fraction" ends in
        // "_live_1700000000123.5". Other tests build ids by hand in this form to look records up.
        Broadcast b(user(2), Broadcast::LIVE, start);
        QCOMPARE(b.id(), DisplayFixture::uid(2) + "_live_" + text);
    }

    // 4 viewers, round number 3; the queen's camera rates by her crown, her videos by their kind.
    void ratings_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("queen");
        QTest::addColumn<double>("rating");
        QTest::newRow("live") << Broadcast::LIVE << false << 5.0;
        QTest::newRow("radio") << Broadcast::RADIO << false << 3.2;
        QTest::newRow("tv") << Broadcast::TV << false << 3.2;
        QTest::newRow("tv_html") << Broadcast::TV_HTML << false << 3.2;
        QTest::newRow("vk") << Broadcast::VK << false << 3.5;
        QTest::newRow("slideshow") << Broadcast::SLIDESHOW << false << 3.5;
        // The crown lifts a live camera from 5.0 to 102.0 and a game to the same 102.0, while a
        // youtube video stays at the 3.5 that other videos get.
        QTest::newRow("queen live") << Broadcast::LIVE << true << 102.0;
        QTest::newRow("queen youtube") << Broadcast::YOUTUBE << true << 3.5;
        QTest::newRow("queen game") << Broadcast::NESGAME << true << 102.0;
    }
    void ratings()
    {
        QFETCH(QString, type);
        QFETCH(bool, queen);
        QFETCH(double, rating);
        ZTUser* u = user(2);
        u->setRoundNum(3);
        // Set in both cases, so that the rows without a queen state this explicitly and do not
        // depend on roles left from elsewhere.
        ServerState::instance()->setRoles(queen ? u->id() : QString(), {}, {});
        Broadcast b(u, type, 1);
        b.setViewers(4);
        // QCOMPARE on doubles is a relative fuzzy comparison, so values such as 3.2 need not match
        // to the last bit.
        QCOMPARE(b.rating(), rating);
        // The spy is attached after the first setViewers, so it counts just the two changes below:
        // viewers from 4 to 9 on the record, and the round from 3 to 4 on its user. The second
        // shows that a record follows its owner's changes too.
        QSignalSpy changed(&b, &Broadcast::ratingChanged);
        b.setViewers(9);
        u->setRoundNum(4);
        QCOMPARE(changed.count(), 2);
    }

    void previewAddresses()
    {
        // Two of these bases end in a slash and videoThumbnails does not; the expected addresses
        // have a single slash at the join either way.
        AppSettings::get().contentBase = "http://content.test/c/";
        AppSettings::get().videoThumbnails = "http://thumbs.test";
        AppSettings::get().platformSite = "http://site.test/";
        // Fixes the preview period at 0, which is the "?0" that ends the camera and game addresses
        // below. Without it they would depend on the time elapsed.
        Clock::setVirtualElapsed(0);
        const QString owner = DisplayFixture::uid(2);
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::YOUTUBE, "abc"), QString("http://thumbs.test/vi/abc/mqdefault.jpg"));
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::RADIO, "r1"), QString("http://content.test/c/kite7/img/radio/r1.jpg"));
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::TV_HTML, "t1"), QString("http://content.test/c/kite7/img/tv/t1.jpg"));
        // With a user given, the picture is named after the owner and the stream name "x" is not
        // used; games add "game" to tell their picture from the camera's. Without a user, as in
        // the next check, the stream name itself becomes the file name.
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::NESGAME, "x", user(2)),
                 "http://site.test/uploads/users_photo/previews/kite7/" + owner + "game.jpg?0");
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::NESGAME, "s1"),
                 QString("http://site.test/uploads/users_photo/previews/kite7/s1.jpg?0"));
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::LIVE, "x", user(2)),
                 "http://site.test/uploads/users_photo/previews/kite7/" + owner + ".jpg?0");
        // A server-supplied name is one path segment: it cannot climb, add a query or a host.
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::YOUTUBE, "../../x?y=1#z"),
                 QString("http://thumbs.test/vi/..%2F..%2Fx%3Fy%3D1%23z/mqdefault.jpg"));
        QCOMPARE(Broadcast::getPreviewURL(Broadcast::TV, "a/b"), QString("http://content.test/c/kite7/img/tv/a%2Fb.jpg"));
        // A cover wins whatever the kind.
        Broadcast b(user(2), Broadcast::RADIO, 5);
        // Gives the radio record a working preview of its own, so the check below shows the cover
        // being preferred and not merely filling a gap.
        b.setStreamName("r1");
        // The setter keeps this plain http address as given. The test of covers from other users
        // shows importFromFMS and startPublish refusing such addresses, so the check is made there
        // and not in the setter.
        b.setCoverURL("http://cover.test/p.jpg");
        QCOMPARE(b.previewURL(), QString("http://cover.test/p.jpg"));
    }

    // A cover handed over by another user is taken only over https from its kind's hosts;
    // refused, the kind's own preview shows. Both ways in (the init list, the start notice).
    void coversFromOthers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("taken");
        QTest::newRow("site, https") << "live"
                                     << "https://site.test/u/p.jpg" << true;
        QTest::newRow("site, plain http") << "live"
                                          << "http://site.test/u/p.jpg" << false;
        QTest::newRow("another host") << "live"
                                      << "https://tracker.invalid/p.jpg" << false;
        // The host begins with the site's name but belongs to another domain, so comparing only
        // the start of the address would wrongly accept it.
        QTest::newRow("site's name as a subdomain") << "live"
                                                    << "https://site.test.tracker.invalid/p.jpg" << false;
        // The host here really is site.test; the part before the @ alone is enough to refuse the
        // cover.
        QTest::newRow("user info") << "live"
                                   << "https://x@site.test/p.jpg" << false;
        QTest::newRow("thumbnails for youtube") << "youtube"
                                                << "https://thumbs.test/vi/a/mq.jpg" << true;
        // The same address is accepted for youtube in the row above: the permitted hosts depend on
        // the kind, not on one common list.
        QTest::newRow("thumbnails for a camera") << "live"
                                                 << "https://thumbs.test/vi/a/mq.jpg" << false;
        QTest::newRow("vk media subdomain") << "vk"
                                            << "https://sun9-1.userapi.com/c.jpg" << true;
        QTest::newRow("vk media over http") << "vk"
                                            << "http://sun9-1.userapi.com/c.jpg" << false;
        // The host ends with the letters "userapi.com" but has no dot before them. A subdomain
        // must match at a dot, as sun9-1.userapi.com does.
        QTest::newRow("vk cover elsewhere") << "vk"
                                            << "https://evil-userapi.com/c.jpg" << false;
        QTest::newRow("no scheme") << "live"
                                   << "site.test/p.jpg" << false;
    }
    void coversFromOthers()
    {
        QFETCH(QString, type);
        QFETCH(QString, cover);
        QFETCH(bool, taken);
        AppSettings::get().videoThumbnails = "https://thumbs.test/";
        AppSettings::get().platformSite = "https://site.test/";
        AppSettings::get().vkMediaHosts = {"userapi.com"};
        // importFromFMS hands back a record that the caller must delete, hence the unique_ptr. The
        // one from startPublish below belongs to the registry and must not be deleted here.
        std::unique_ptr<Broadcast> read(
            Broadcast::importFromFMS({{"ownerId", user(2)->id()}, {"type", type}, {"startTS", 10.0}, {"cover", cover}}));
        QCOMPARE(read->coverURL(), taken ? cover : QString());
        Broadcast* b = Broadcasts::startPublish(user(2), type, "s1", 100, "ru", 5, "t", cover);
        QCOMPARE(b->coverURL(), taken ? cover : QString());
        // Looks at the address actually shown as well, since a refused cover could still reach the
        // viewer through previewURL even with coverURL empty.
        if (!taken)
            QVERIFY(b->previewURL() != cover);
    }

    // The live preview's number turns 150000 ms after start and every 300000 ms after that.
    void livePreviewPeriod_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("n");
        QTest::newRow("start") << qint64(0) << qint64(0);
        QTest::newRow("just before the first turn") << qint64(149999) << qint64(0);
        // The number is the elapsed time over 300000, rounded half up: 149999 gives 0.49999 and so
        // 0, 150000 gives 0.5 and so 1, 450000 gives 1.5 and so 2.
        QTest::newRow("the first turn (half up)") << qint64(150000) << qint64(1);
        QTest::newRow("just before the second") << qint64(449999) << qint64(1);
        QTest::newRow("the second") << qint64(450000) << qint64(2);
    }
    void livePreviewPeriod()
    {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, n);
        Clock::setVirtualElapsed(elapsed);
        QCOMPARE(Broadcast::previewPeriod(), n);
        // The number is the query of the picture's address, so the address changes with each
        // period and a copy cached under the old one no longer matches.
        QVERIFY(Broadcast::getLivePreviewURL("u").endsWith(".jpg?" + QString::number(n)));
    }

    // Separates a field that is present but empty from one that is missing. An empty title falls
    // back to the owner's descr, a missing one stays empty; missing viewers count as 1, and a
    // missing second player is an empty string.
    void importFromFMS()
    {
        ZTUser* owner = user(2);
        owner->setDescr("about me");
        std::unique_ptr<Broadcast> withEmptyTitle(Broadcast::importFromFMS(
            {{"ownerId", owner->id()}, {"type", "live"}, {"startTS", 10.0}, {"title", ""}, {"viewers", 7}, {"roomId", "r"}}));
        QCOMPARE(withEmptyTitle->title(), QString("about me"));
        QCOMPARE(withEmptyTitle->viewers(), 7);
        QCOMPARE(withEmptyTitle->roomId(), QString("r"));
        // Compares pointers: the record refers to the pool's own user object, not to a copy with
        // the same id.
        QCOMPARE(withEmptyTitle->user(), owner);
        std::unique_ptr<Broadcast> without(
            Broadcast::importFromFMS({{"ownerId", owner->id()}, {"type", "live"}, {"startTS", 10.0}}));
        QCOMPARE(without->title(), QString());
        QCOMPARE(without->viewers(), 1);
        std::unique_ptr<Broadcast> game(Broadcast::importFromFMS(
            {{"ownerId", owner->id()}, {"type", "nesgame"}, {"startTS", 10.0}, {"playerFirst", "p1"}}));
        QCOMPARE(game->playerFirst(), QString("p1"));
        QCOMPARE(game->playerSecond(), QString());
        QCOMPARE(Broadcasts::count(), 0); // read, not registered
    }

    // Owner, kind and start make the id, so a second start with all three equal updates the
    // existing record in place, even under a new stream name. Callers may therefore keep the
    // pointer from the first call.
    void startPublishReusesTheRecord()
    {
        QSignalSpy started(Broadcasts::instance(), &Broadcasts::started);
        Broadcast* b = Broadcasts::startPublish(user(2), Broadcast::LIVE, "s1", 100, "ru", 5, "one", "http://c/1.jpg",
                                                DisplayFixture::uid(3));
        QCOMPARE(b->id(), DisplayFixture::uid(2) + "_live_100");
        Broadcast* again = Broadcasts::startPublish(user(2), Broadcast::LIVE, "s2", 100, "en", 0, "two");
        QCOMPARE(again, b);
        QCOMPARE(Broadcasts::count(), 1);
        QCOMPARE(b->streamName(), QString("s2"));
        QCOMPARE(b->lang(), QString("en"));
        QCOMPARE(b->title(), QString("two"));
        QCOMPARE(b->coverURL(), QString()); // an absent cover clears the old one
        QCOMPARE(b->roomId(), DisplayFixture::uid(3)); // a missing room keeps the room
        QCOMPARE(started.count(), 2); // handed to the grid again
        QCOMPARE(Broadcasts::getTitle(b->id()), QString("two"));
        QCOMPARE(Broadcasts::getTitle("nope"), QString("no Title"));
    }

    void lookups()
    {
        // User 2 appears in user 3's room. Such a guest camera does not count as the user
        // publishing, though the lookup for any broadcast finds it.
        Broadcast* guest = DisplayFixture::cam(2, DisplayFixture::uid(3), 1);
        QVERIFY(!Broadcasts::isUserPublish(DisplayFixture::uid(2)));
        QCOMPARE(Broadcasts::getAnyBroadcastByUid(DisplayFixture::uid(2)), guest);
        Broadcast* own = DisplayFixture::cam(2, {}, 2);
        QCOMPARE(Broadcasts::getPublicBroadcastByUid(DisplayFixture::uid(2)), own);
        // The camera in the user's own room is preferred, although the guest camera was registered
        // first.
        QCOMPARE(Broadcasts::getAnyBroadcastByUid(DisplayFixture::uid(2)), own);
        Broadcast* host = DisplayFixture::cam(3, {}, 3);
        QCOMPARE(Broadcasts::getAllRoomBroadcasts(DisplayFixture::uid(3)), (QList<Broadcast*>{guest, host}));
        QCOMPARE(Broadcasts::getAllBroadcastsByUid(DisplayFixture::uid(2)), (QList<Broadcast*>{guest, own}));
        QCOMPARE(Broadcasts::getAllBroadcastsByUid(DisplayFixture::uid(2), Broadcast::YOUTUBE).size(), 0);
        QCOMPARE(Broadcasts::getPublicBroadcasts().size(), 3); // guest cameras too

        // An ended record leaves the registry at once and lives a minute more.
        QPointer<Broadcast> ended = host;
        // Ending the same id twice must announce it once. The second call may still read
        // host->id(), because the record outlives its place in the registry.
        QSignalSpy endedSpy(Broadcasts::instance(), &Broadcasts::ended);
        Broadcasts::endBroadcast(host->id());
        Broadcasts::endBroadcast(host->id());
        QCOMPARE(endedSpy.count(), 1);
        QVERIFY(!Broadcasts::getBroadcast(ended->id()));
        Timers::advance(Broadcasts::RETIRE_MS - 1);
        QVERIFY(ended);
        Timers::advance(1);
        // Lets queued events run before the check, so that a deletion the timer has only scheduled
        // is carried out too.
        QCoreApplication::processEvents();
        QVERIFY(!ended);

        // Complaints are kept apart from the records: clear() empties the registry but a
        // complained-of user stays marked.
        Broadcasts::complainedUsers().insert(DisplayFixture::uid(2), true);
        Broadcasts::clear();
        QCOMPARE(Broadcasts::count(), 0);
        QVERIFY(Broadcasts::complainedUsers().contains(DisplayFixture::uid(2)));
    }

    // init: emptied, refilled once the owners are in, with viewers (1 for none or 0) and locks.
    void refillFromTheChatServersList()
    {
        // A record from before the init, there to show that the refill empties the registry at
        // once, before the owners' data arrives.
        DisplayFixture::cam(9);
        const QString a = DisplayFixture::uid(2), b = DisplayFixture::uid(3);
        const QVariantMap settings{
            {"broadcasts",
             QVariantMap{{"x", QVariantMap{{"ownerId", a}, {"type", "live"}, {"startTS", 1.0}, {"roomId", a}}},
                         {"y", QVariantMap{{"ownerId", b}, {"type", "live"}, {"startTS", 2.0}, {"roomId", b}}}}},
            {"viewers", QVariantMap{{a, 12}, {b, 0}}},
            {"locks", QVariantMap{{a, 2}}}};
        QSignalSpy loading(Broadcasts::instance(), &Broadcasts::loading);
        int done = 0;
        Broadcasts::refillFromSettings(settings, [&done] { ++done; });
        QCOMPARE(Broadcasts::count(), 0);
        QCOMPARE(loading.count(), 1);
        Timers::advance(500);
        f.answerDirectory();
        QCOMPARE(done, 1);
        QCOMPARE(Broadcasts::count(), 2);
        QCOMPARE(Broadcasts::getPublicBroadcastByUid(a)->viewers(), 12);
        QCOMPARE(Broadcasts::getPublicBroadcastByUid(b)->viewers(), 1);
        QCOMPARE(user(2)->lock(), 2);
        QCOMPARE(user(3)->lock(), 0);

        // A second init before the owners of the first are in: only the newer list counts.
        const QString c = DisplayFixture::uid(4);
        // Sent without a callback and overtaken by the next call before the directory answers. Its
        // two broadcasts must not turn up beside the newer one, so the count ends at 1 and not 3.
        Broadcasts::refillFromSettings(settings);
        Broadcasts::refillFromSettings(
            {{"broadcasts",
              QVariantMap{{"z", QVariantMap{{"ownerId", c}, {"type", "live"}, {"startTS", 3.0}, {"roomId", c}}}}}});
        Timers::advance(500);
        f.answerDirectory();
        QCOMPARE(Broadcasts::count(), 1);
        QVERIFY(Broadcasts::isUserPublish(c));
    }

    // A hostile server's init of 20,000 broadcasts: the own one and the most watched are kept.
    void longInitListIsCut()
    {
        QVariantMap list, viewers;
        for (int i = 0; i < 20000; ++i) {
            // Spreads the list over ten owners, users 2 to 11. The different starts still give
            // every entry an id of its own.
            const QString owner = DisplayFixture::uid(2 + i % 10);
            const QString room = owner + "_" + QString::number(i);
            list.insert("b" + QString::number(i),
                        QVariantMap{{"ownerId", owner}, {"type", "live"}, {"startTS", double(i + 1)}, {"roomId", room}});
            // Viewers are keyed by room, not by owner, so each entry gets its own number, from 0
            // to 19999.
            viewers.insert(room, i);
        }
        const QString me = DisplayFixture::uid(1);
        // Has no entry under viewers and so counts as 1, which would not get it past the cut by
        // audience. It stays because it belongs to the logged-in user.
        list.insert("mine", QVariantMap{{"ownerId", me}, {"type", "live"}, {"startTS", 5.0}, {"roomId", me}});
        Broadcasts::refillFromSettings({{"broadcasts", list}, {"viewers", viewers}});
        Timers::advance(500);
        f.answerDirectory();
        QCOMPARE(Broadcasts::count(), Broadcasts::MAX_INIT_BROADCASTS);
        QVERIFY(Broadcasts::isUserPublish(me));
        // Starts at the largest int so that the first kept broadcast replaces it; if none but the
        // own one were kept, the comparison below would fail.
        int fewest = INT_MAX;
        for (Broadcast* b : Broadcasts::getPublicBroadcasts())
            if (b->user()->id() != me)
                fewest = qMin(fewest, b->viewers());
        // The own broadcast takes one place, leaving the limit minus one for the most watched.
        // With a limit of 100, for example, 99 others stay, numbered 19901 to 19999, so the fewest
        // viewers are 20000 - 100 + 1 = 19901.
        QCOMPARE(fewest, 20000 - Broadcasts::MAX_INIT_BROADCASTS + 1);
    }

    // A VK video's cover relayed by its owner's client: a viewer takes only a VK media
    // address over https; another kind's only from that kind's own host.
    void relayedVkCovers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("taken");
        QTest::newRow("media host") << "vk"
                                    << "https://userapi.com/c1/a.jpg" << true;
        QTest::newRow("its subdomain") << "vk"
                                       << "https://sun9-1.userapi.com/a.jpg" << true;
        QTest::newRow("plain http") << "vk"
                                    << "http://userapi.com/a.jpg" << false;
        QTest::newRow("another host") << "vk"
                                      << "https://tracker.example.com/pixel.jpg" << false;
        QTest::newRow("host only ending alike") << "vk"
                                                << "https://eviluserapi.com/a.jpg" << false;
        QTest::newRow("user part") << "vk"
                                   << "https://a@userapi.com/a.jpg" << false;
        QTest::newRow("another kind, another host") << "youtube"
                                                    << "https://i.example.com/a.jpg" << false;
    }
    // Sends the cover through the server call itself, where coversFromOthers calls startPublish
    // directly. No hosts are set here, so the rows rely on the VK media hosts the settings already
    // hold.
    void relayedVkCovers()
    {
        QFETCH(QString, type);
        QFETCH(QString, cover);
        QFETCH(bool, taken);
        const QString owner = DisplayFixture::uid(2);
        // Must equal the id the record builds for itself: the start 5.0 passed in the call is
        // written as "5".
        const QString id = owner + "_" + type + "_5";
        QVERIFY(f.serverCall("onPublishBroadcast", {id, type, "s", 5.0, "ru", 0, "t", owner, owner, 0, cover}));
        Timers::advance(500);
        f.answerDirectory();
        Broadcast* b = Broadcasts::getBroadcast(id);
        QVERIFY(b);
        QCOMPARE(b->coverURL(), taken ? cover : QString());
        // The registry's list at init is read the same way.
        Broadcast* read = Broadcast::importFromFMS({{"ownerId", owner}, {"type", type}, {"startTS", 6.0}, {"cover", cover}});
        QCOMPARE(read->coverURL(), taken ? cover : QString());
        delete read;
    }

    // init comes before logIn: the own broadcast in its list is still the own user's, with his
    // nick, once the list is read.
    void refillBeforeLogInKeepsTheOwnUser()
    {
        ZTUserMe* me = f.zt->me;
        const QString own = DisplayFixture::uid(1);
        // Puts the own user back to the state before logIn, when the list cannot yet be matched
        // with him by id.
        me->setId(QString());
        Broadcasts::refillFromSettings(
            {{"broadcasts",
              QVariantMap{{"x", QVariantMap{{"ownerId", own}, {"type", "live"}, {"startTS", 1.0}, {"roomId", own}}}}}});
        // The id arrives between the refill and the directory's answer. The owner therefore has to
        // be looked up when the answer is in; one resolved earlier would be a separate user
        // object.
        me->setId(own);
        me->setNick("Boris");
        Timers::advance(500);
        f.answerDirectory({{own, QVariantMap{{"nick", "Boris"}}}});
        Broadcast* b = Broadcasts::getPublicBroadcastByUid(own);
        QVERIFY(b);
        QCOMPARE(b->user(), static_cast<ZTUser*>(me));
        QCOMPARE(b->user()->nick(), QString("Boris"));
    }

    // An idol's or a friend's start in another room is told in the open chat room, with the
    // public sound; no open room or the same room tells nothing.
    void startNotices()
    {
        int sounds = 0;
        DisplayHooks::get().playPublicSound = [&sounds] { ++sounds; };
        ZTUserMe* me = f.zt->me;
        const QString idol = DisplayFixture::uid(2), friendId = DisplayFixture::uid(3);
        me->setIdols({{idol, true}});
        me->setFriends_uids({{friendId, true}});
        DisplayFixture::cam(2, {}, 1); // no chat room open yet
        QCOMPARE(sounds, 0);
        auto* room = new ChatRoom("GEN_ru", "GEN_ru");
        rooms << room;
        ZTChat::addRoom(room);
        ZTChat::selectRoom("GEN_ru");
        // The room may already hold lines, so the notices are counted against this number. The
        // idol's and the friend's starts add two, user 4's adds none.
        const int lines = room->linesModel()->count();
        DisplayFixture::cam(2, {}, 2);
        DisplayFixture::cam(3, {}, 3);
        DisplayFixture::cam(4, {}, 4); // neither
        QCOMPARE(sounds, 2);
        QCOMPARE(room->linesModel()->count(), lines + 2);
        RoomNavigator::setCurrentRoomId(idol);
        // A new start number makes this a new broadcast, so the silence comes from the idol's room
        // being the one shown and not from a reused record.
        DisplayFixture::cam(2, {}, 5); // the room already shown
        QCOMPARE(sounds, 2);
    }
};

// Supplies main(), which runs the private slots as tests and pairs each one with the slot of the
// same name ending in _data.
QTEST_MAIN(TestDisplayBroadcasts)
#include "test_display_broadcasts.moc"
