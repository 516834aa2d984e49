// Weekly shows and the news feed against a scripted cloud API: the show caches and their
// scope, the start announcement, the editor's save and delete with their failures, the time
// tables' states and the news page's order, removal and failures.

#include "ordersfixture.h"

#include "core/roomnavigator.h"
#include "programme/newspage.h"
#include "programme/programmepage.h"
#include "programme/showpopups.h"
#include "programme/tvshowmodel.h"

#include <QDateTime>
#include <QTimeZone>

// Requests of the code under test stay open in f.nam until a test answers or fails them by name,
// so a test decides the moment and the order of the replies. The usual path is to act, look at the
// open request with pending(), answer it, and then check the state, the list and the popup.
class TestTVShows : public QObject
{
    Q_OBJECT
    OrdersFixture f;

    static QString owner() { return OrdersFixture::seller(); }
    // A show record of the owner, every day at that UTC minute.
    static QString record(const QString& title, int start, const QString& ownerId = owner(), int rating = 0)
    {
        // QString::arg() fills the lowest number still open, so the arguments go by number and not
        // by place: the rating is %4 and comes last in the calls although it stands before %3 in
        // the text. The title goes in as raw JSON, so it must not hold a quote.
        return QStringLiteral(R"({"title":"%1","start":%2,"duration":60,"week":"1111111","rating":%4,"broadcastId":"%3","ownerNick":"Ann"})")
            .arg(title)
            .arg(start)
            .arg(ownerId)
            .arg(rating);
    }
    // The entries in shows are already "key":{record} pairs and are joined as they are. An empty
    // list gives an empty object, which is a good reply without shows.
    static QByteArray idols(const QStringList& shows)
    {
        return ("{\"users\":{\"" + owner() + "\":{\"nick\":\"Ann\"}},\"tvshows\":{" + shows.join(',') + "}}").toUtf8();
    }
    static int utcMinuteNow()
    {
        const QTime t = QDateTime::fromMSecsSinceEpoch(Clock::now(), QTimeZone::utc()).time();
        return t.hour() * 60 + t.minute();
    }
    // A failed QVERIFY in a helper leaves only the helper, so the calling test goes on with caches
    // that are not loaded and can fail again further down. The first message in the output is the
    // one to look at.
    void loaded(const QStringList& shows)
    {
        ShowManager::load();
        QVERIFY(f.nam->answer("get_tvshows_idols", idols(shows)));
        QVERIFY(ShowManager::isLoaded());
    }

private slots:
    void init()
    {
        f.setUp();
        Str::setBundle("en", {{"user_begins_to_tv_shows_p", "starts {0}"}, {"week_short", "Su,Mo,Tu,We,Th,Fr,Sa"}});
    }
    void cleanup() { f.tearDown(); }

    void cachesLoadAndKeepTheirScope()
    {
        bool failed = false;
        ShowManager::load({}, [&] { failed = true; });
        QCOMPARE(f.nam->pending("get_tvshows_idols").var("inst"), QString("s2"));
        QVERIFY(!f.nam->pending("get_tvshows_idols").url.query().contains("sess-1"));
        // An error body is a failure even though the request itself came back: the failure
        // callback runs and the caches stay unloaded.
        QVERIFY(f.nam->answer("get_tvshows_idols", R"({"error":true})"));
        QVERIFY(failed);
        QVERIFY(!ShowManager::isLoaded());

        // The second record gets a mask of two characters, which importJSON() refuses. One bad
        // record is left out, and the rest of the reply is still taken.
        loaded({"\"t1\":" + record("Tea", 600), "\"t2\":" + record("Broken", 600).replace("1111111", "11")});
        QCOMPARE(ShowManager::shows().keys(), QStringList{"t1"});
        TVShowModel* tea = ShowManager::shows().value("t1");
        QCOMPARE(tea->owner()->id(), owner());
        QCOMPARE(tea->owner()->nick(), QString("Ann"));

        // Another instance, or another user, finds the caches empty.
        f.zt->config->setInstId("s3");
        // The caches hold for one pair of instance and user. After either changes they count as
        // not loaded and must be loaded again before use.
        QVERIFY(!ShowManager::isLoaded());
        f.zt->config->setInstId("s2");
        loaded({"\"t1\":" + record("Tea", 600)});
        f.logInAs(OrdersFixture::uid(9));
        QVERIFY(!ShowManager::isLoaded());
        QVERIFY(ShowManager::shows().isEmpty());
    }

    void guestAsksNothing()
    {
        // The refusal comes at once, inside load(), and no request is made, so the caller gets its
        // failure callback without waiting.
        f.zt->me->setId("guest_1");
        bool failed = false;
        ShowManager::load({}, [&] { failed = true; });
        QVERIFY(failed);
        QCOMPARE(f.nam->named("get_tvshows_idols").size(), 0);
    }

    void oneUsersShowsInKeyOrderCachedOnce()
    {
        ZTUser* ann = OrdersFixture::person(owner(), "Ann");
        // The request names the owner by this id, while the cache is asked by the user's own id(),
        // as the last check of this test does.
        ann->setZelvara_id("1001");
        ShowManager::ShowList* first = nullptr;
        ShowManager::loadShowsByUid(ann, [&](ShowManager::ShowList* l) { first = l; });
        const auto get = f.nam->pending("get_tvshows");
        QCOMPARE(get.var("ownerId"), QString("1001"));
        QCOMPARE(get.var("instId"), QString("s2"));
        // "zz" stands before "aa" in the reply and comes out first, so the order of the reply is
        // kept. A parser that sorts the keys would turn the two round.
        QVERIFY(f.nam->answer("get_tvshows",
                              ("{\"zz\":" + record("Late", 600) + ",\"aa\":" + record("Early", 60) + "}").toUtf8()));
        QVERIFY(first);
        QCOMPARE(first->count(), 2);
        QCOMPARE(first->at(0)->id(), QString("zz"));
        QCOMPARE(first->at(1)->id(), QString("aa"));

        ShowManager::ShowList* second = nullptr;
        // The list is in the cache by now, but the callback still waits for the end of the frame,
        // so a caller must not expect the list when the call returns. What it then gets is the
        // cache's own list, shared with the first caller.
        ShowManager::loadShowsByUid(ann, [&](ShowManager::ShowList* l) { second = l; });
        QVERIFY(!second); // at the end of the frame
        f.frame();
        QCOMPARE(second, first);
        QCOMPARE(f.nam->named("get_tvshows").size(), 1);

        // A failed request caches nothing and says so.
        ZTUser* bob = OrdersFixture::person(OrdersFixture::uid(4), "Bob");
        bool failed = false;
        ShowManager::loadShowsByUid(
            bob, [](ShowManager::ShowList*) { QFAIL("no list"); }, [&] { failed = true; });
        QVERIFY(f.nam->answer("get_tvshows", R"({"error":true})"));
        QVERIFY(failed);
        QVERIFY(!ShowManager::cachedShowsOf(bob->id()));
    }

    // A followed show starting this minute is announced in the open room while its owner is
    // online and broadcasting publicly; once, at its minute.
    void startAnnouncement()
    {
        OrdersFixture::person(owner(), "Ann", true);
        bool publishing = false;
        RoomNavigator::services().isUserPublish = [&](const QString& uid) { return publishing && uid == owner(); };
        ChatRoom* room = f.room("r1", true);
        // Two minutes ahead, so the start is still to come when the shows load. The remainder
        // keeps it within a day: 1439 + 2 = 1441 becomes 1.
        const int start = (utcMinuteNow() + 2) % 1440;
        loaded({"\"t1\":" + record("Tea", start)});
        const int before = room->lines().size();

        f.after(3 * ShowManager::CHECK_INTERVAL_MS);
        QCOMPARE(room->lines().size(), before); // not broadcasting

        publishing = true;
        ShowManager::clear();
        const int next = (utcMinuteNow() + 2) % 1440;
        loaded({"\"t1\":" + record("Tea", next)});
        f.after(ShowManager::CHECK_INTERVAL_MS);
        QCOMPARE(room->lines().size(), before);
        f.after(2 * ShowManager::CHECK_INTERVAL_MS);
        QCOMPARE(room->lines().size(), before + 1);
        QVERIFY(OrdersFixture::lines(room).last().contains("starts Tea"));
        f.after(3 * ShowManager::CHECK_INTERVAL_MS);
        QCOMPARE(room->lines().size(), before + 1);

        // No room open: nothing.
        ZTChat::selectRoom(QString());
        // The call itself is the test: it has to return although there is no open room to write
        // to.
        ShowManager::checkStarts();
    }

    // The start announcement's link opens the show's details, for the own show too (the
    // editor is for the own time table).
    void ownShowAnnouncementOpensTheDetails()
    {
        ChatRoom* room = f.room("r1", true);
        auto* show = new TVShowModel(room);
        show->setId("t9");
        show->setTitle("Mine");
        show->setOwner(f.zt->me);
        room->addBeginShowMessage(show);
        int clicked = 0;
        for (const SmartElement& e : room->lines().last()->elements()) {
            if (e.kind == SmartElement::Link && e.action == SmartElement::Callback) {
                // The link is followed through the callback in the line's own element. The count
                // below must be exactly one, so a line with no such link, or with two, fails as
                // well.
                e.click();
                ++clicked;
            }
        }
        QCOMPARE(clicked, 1);
        auto* about = qobject_cast<PopUpTVShowAbout*>(f.zt->popuper->currentPopup());
        QVERIFY(about);
        QCOMPARE(about->tvShow(), show);
    }

    void editorSave()
    {
        loaded({});
        auto* mine = new PopUpTimeTableMe(f.zt->popuper);
        f.zt->popuper->show(mine);
        QVERIFY(f.nam->answer("get_tvshows", "{}"));
        QCOMPARE(mine->viewState(), QString("empty"));
        mine->addClick();
        auto* editor = f.shownAs<PopUpShowCreate>();
        QVERIFY(editor);

        // A title of blanks alone counts as missing. The checks of title and days run before
        // anything is sent, and their message lies over the editor, which is there again once the
        // message is hidden.
        editor->setTitleText("  ");
        editor->save();
        QCOMPARE(f.popupText(), QString("you_forgot_to_write_name_show"));
        f.zt->popuper->hide();
        QCOMPARE(f.shown(), editor);
        editor->setTitleText("Tea\ntime");
        for (int d = 0; d < 7; ++d)
            editor->setDay(d, false);
        editor->save();
        QCOMPARE(f.popupText(), QString("select_at_least_one_working_day"));
        f.zt->popuper->hide();
        QCOMPARE(f.nam->named("save_tvshow").size(), 0);

        // A refused save keeps the editor open with the error, and changes no list.
        editor->setDay(3, true);
        editor->onSelectTime(600);
        editor->onSelectDuration(90);
        editor->save();
        const auto post = f.nam->pending("save_tvshow");
        QCOMPARE(post.method, QString("POST"));
        QCOMPARE(post.var("title"), QString("Tea time"));
        QCOMPARE(post.var("start"), QString("600"));
        QCOMPARE(post.var("duration"), QString("90"));
        QCOMPARE(post.var("broadcastId"), f.zt->me->id());
        QVERIFY(!post.vars().hasQueryItem("showId"));
        QVERIFY(f.nam->answer("save_tvshow", R"({"error":true,"message":"bad week"})"));
        QCOMPARE(f.shown(), editor);
        QVERIFY(!editor->errorText().isEmpty());
        QVERIFY(!editor->busy());
        QCOMPARE(mine->showList()->count(), 0);
        QVERIFY(ShowManager::shows().isEmpty());

        // Sent again, the save of the new show carries the same token: a server that took
        // the first one without its answer arriving makes no second show.
        const QString token = post.var("clientToken");
        QVERIFY(!token.isEmpty());
        editor->save();
        QCOMPARE(f.nam->pending("save_tvshow").var("clientToken"), token);
        // The reply to a good save is the show's id as a JSON string. The record is made from it
        // and the entries in the editor, without loading the list again: the table has it at once,
        // and so has ShowManager.
        QVERIFY(f.nam->answer("save_tvshow", R"("tvsh7")"));
        QCOMPARE(f.shown(), mine);
        QCOMPARE(mine->viewState(), QString("normal"));
        QCOMPARE(mine->showList()->count(), 1);
        TVShowModel* saved = mine->showList()->at(0);
        QCOMPARE(saved->id(), QString("tvsh7"));
        QCOMPARE(saved->title(), QString("Tea time"));
        QCOMPARE(saved->owner(), f.zt->me);
        QVERIFY(ShowManager::shows().contains("tvsh7"));

        // Editing sends the id.
        mine->rowClick(0);
        editor = f.shownAs<PopUpShowCreate>();
        QVERIFY(editor && editor->editing());
        QCOMPARE(editor->showStartTime(), 600);
        editor->save();
        QCOMPARE(f.nam->pending("save_tvshow").var("showId"), QString("tvsh7"));
    }

    // A reload after a new log-in updates the records in place: the one under an open editor
    // stays that record, and its save names it. Shows gone from the server go.
    void reloadKeepsRecordsInPlace()
    {
        loaded({"\"t1\":" + record("Tea", 600), "\"t2\":" + record("Gone", 60)});
        // QPointer turns null when its object is deleted, so it shows that the record lives and,
        // compared with the cache, that it is the same one. The frame before the checks gives a
        // deletion that was put off the time to happen.
        QPointer<TVShowModel> tea = ShowManager::shows().value("t1");
        QVERIFY(tea);
        loaded({"\"t1\":" + record("Tea at five", 600)});
        f.frame();
        QCOMPARE(ShowManager::shows().value("t1"), tea.data());
        QVERIFY(tea);
        QCOMPARE(tea->title(), QString("Tea at five"));
        QCOMPARE(ShowManager::shows().keys(), QStringList{"t1"});
    }

    // Two time tables of one user asked for before the first answer: both finish, with one
    // list, and no record either was given is deleted under it.
    void twoRequestsForOneUsersShowsBothFinish()
    {
        ZTUser* ann = OrdersFixture::person(owner(), "Ann");
        ann->setZelvara_id("1001");
        ShowManager::ShowList* first = nullptr;
        ShowManager::ShowList* second = nullptr;
        ShowManager::loadShowsByUid(ann, [&](ShowManager::ShowList* l) { first = l; });
        ShowManager::loadShowsByUid(ann, [&](ShowManager::ShowList* l) { second = l; });
        QCOMPARE(f.nam->named("get_tvshows").size(), 2);
        QVERIFY(f.nam->answer("get_tvshows", ("{\"aa\":" + record("Early", 60) + "}").toUtf8()));
        QVERIFY(first && first->count() == 1);
        QPointer<TVShowModel> early = first->at(0);
        // The second reply is merged into the list the first one made: "aa" gets its new title in
        // place and "bb" is added. A new list in its stead would leave the first caller with one
        // that the cache no longer holds.
        QVERIFY(f.nam->answer("get_tvshows",
                              ("{\"aa\":" + record("Early bird", 60) + ",\"bb\":" + record("Late", 600) + "}").toUtf8()));
        f.frame();
        QCOMPARE(second, first);
        QVERIFY(early);
        QCOMPARE(early->title(), QString("Early bird"));
        QCOMPARE(first->count(), 2);
        QCOMPARE(ShowManager::cachedShowsOf(ann->id()), first);
    }

    void deleteOnlyWhenTheServerTakesIt()
    {
        loaded({});
        auto* mine = new PopUpTimeTableMe(f.zt->popuper);
        f.zt->popuper->show(mine);
        QVERIFY(f.nam->answer("get_tvshows", ("{\"t1\":" + record("Tea", 600, f.zt->me->id()) + "}").toUtf8()));
        QCOMPARE(mine->viewState(), QString("normal"));
        mine->rowClick(0);
        auto* editor = f.shownAs<PopUpShowCreate>();
        editor->remove();
        const auto get = f.nam->pending("remove_tvshow");
        QCOMPARE(get.var("id"), QString("t1"));
        QVERIFY(!get.url.query().contains("sess-1"));
        // A refusal keeps the record in the list and the editor open, so the same editor can try
        // again below.
        QVERIFY(f.nam->answer("remove_tvshow", R"({"error":true})"));
        QCOMPARE(f.shown(), editor);
        QCOMPARE(mine->showList()->count(), 1);

        editor->remove();
        QVERIFY(f.nam->answer("remove_tvshow", R"("ok")"));
        QCOMPARE(f.shown(), mine);
        // The open table follows the removal by itself: with its last show gone it changes to
        // "empty" without being opened again.
        QCOMPARE(mine->showList()->count(), 0);
        QCOMPARE(mine->viewState(), QString("empty"));
    }

    void timeTableStates()
    {
        ZTUser* ann = OrdersFixture::person(owner(), "Ann");
        auto* table = new PopUpTimeTable(f.zt->popuper);
        table->setUser(ann);
        f.zt->popuper->show(table);
        QCOMPARE(table->viewState(), QString("loading"));
        QVERIFY(f.nam->answer("get_tvshows", "{}"));
        QCOMPARE(table->viewState(), QString("empty"));
        f.zt->popuper->hide();

        ZTUser* bob = OrdersFixture::person(OrdersFixture::uid(4), "Bob");
        auto* other = new PopUpTimeTable(f.zt->popuper);
        other->setUser(bob);
        f.zt->popuper->show(other);
        // fail() breaks the request itself, unlike an error body in a reply. The loop then waits
        // and fails whatever is open, so that further tries run out. Its results are not checked,
        // since there may be no request left to fail.
        QVERIFY(f.nam->fail("get_tvshows"));
        for (int i = 0; i < 3; ++i) {
            f.after(5000);
            f.nam->fail("get_tvshows");
        }
        QCOMPARE(other->viewState(), QString("error"));
    }

    void programmePageLoadsAndFails()
    {
        PageTimeTable page;
        page.showed();
        // showed() asks for two lists, and each has its own state: the page follows
        // get_tvshows_idols and top() follows get_tvshows_top. So the page can say "error" while
        // the top list is filled.
        QCOMPARE(page.viewState(), QString("load"));
        QCOMPARE(f.nam->pending("get_tvshows_top").var("inst"), QString("s2"));
        QVERIFY(f.nam->answer("get_tvshows_idols", R"({"error":true})"));
        QCOMPARE(page.viewState(), QString("error"));
        QVERIFY(f.nam->answer("get_tvshows_top", idols({"\"a\":" + record("Low", 600, owner(), 9),
                                                        "\"b\":" + record("High", 600, owner(), 12)})));
        QCOMPARE(page.top()->viewState(), QString("normal"));
        QCOMPARE(page.top()->showList()->at(0)->id(), QString("b"));

        page.reload();
        QVERIFY(f.nam->answer("get_tvshows_idols", idols({})));
        QCOMPARE(page.viewState(), QString("empty"));

        // A guest reaching the page is asked to log in; nothing says it failed.
        f.zt->me->setId("guest_1");
        page.reload();
        QCOMPARE(page.viewState(), QString("empty"));
        QCOMPARE(f.popupText(), QString("PopUpNeedAuth"));
    }

    void newsFeed()
    {
        PageUserNews page;
        const QString a = owner();
        OrdersFixture::person(a, "Ann");
        // The three items come oldest first with times 1, 2 and 3 ms, and the first and last share
        // one broadcast id. The checks below depend on both: the order must turn round, and the
        // removal must choose between two.
        const QByteArray reply = ("[{\"type\":\"broadcast\",\"from\":\"" + a
                                  + "\",\"time\":1,\"data\":{\"type\":\"live\",\"broadcast_id\":\"x_live_1\"}},"
                                    "{\"type\":\"description\",\"from\":\""
                                  + a
                                  + "\",\"time\":2,\"data\":{}},"
                                    "{\"type\":\"broadcast\",\"from\":\""
                                  + a + "\",\"time\":3,\"data\":{\"type\":\"youtube\",\"broadcast_id\":\"x_live_1\"}}]")
                                     .toUtf8();
        page.showed();
        const auto get = f.nam->pending("get_news");
        QCOMPARE(get.var("inst"), QString("s2"));
        QVERIFY(!get.url.query().contains("sess-1"));
        QVERIFY(f.nam->answer("get_news", reply));
        QCOMPARE(page.viewState(), QString("normal"));
        QCOMPARE(page.newsCollection()->count(), 3);
        QCOMPARE(page.newsCollection()->at(0)->date().toMSecsSinceEpoch(), 3);
        QCOMPARE(page.newsCollection()->at(2)->date().toMSecsSinceEpoch(), 1);
        QVERIFY(page.newsCollection()->at(0)->fromUser());

        // Only the first item of a broadcast goes; an unknown id changes nothing.
        page.removeBroadcast("x_live_1");
        // The feed is newest first, so the first match is the youtube item of time 3. The live
        // item of time 1 has the same id and stays, which leaves two.
        QCOMPARE(page.newsCollection()->count(), 2);
        QCOMPARE(page.newsCollection()->at(0)->card(), NewsItem::DESCRIPTION);
        page.removeBroadcast("nope");
        QCOMPARE(page.newsCollection()->count(), 2);

        // Leaving empties the own feed; the next visit asks again, and a failure says so.
        page.hidden();
        QCOMPARE(page.newsCollection()->count(), 0);
        page.showed();
        QVERIFY(f.nam->answer("get_news", R"({"error":true})"));
        QCOMPARE(page.viewState(), QString("error"));
        // Calling showed() on a page in error asks again without hidden() in between. An empty
        // array is a good reply, so it gives "empty" and not "error".
        page.showed();
        QVERIFY(f.nam->answer("get_news", "[]"));
        QCOMPARE(page.viewState(), QString("empty"));

        // Not logged in: nothing is asked.
        f.zt->config->setSessionId(QString());
        PageUserNews none;
        none.showed();
        QCOMPARE(f.nam->openCount("get_news"), 0);
        // Without a session the page stays at "loading", neither empty nor failed. openCount()
        // counts what is still unanswered, so the answered requests above do not matter.
        QCOMPARE(none.viewState(), QString("loading"));
    }

    void previewAddresses()
    {
        PreloaderConfig::VIDEO_HOST = "video.example.org";
        // The file name is the instance id "s2" followed by the broadcast id. The host name gets
        // https, while the loopback address with a port gets http. An id with a path in it gives
        // an empty address.
        QCOMPARE(NewsItem::videoHostPreview("b_live_1"), QString("https://video.example.org/previews/s2b_live_1.jpg"));
        PreloaderConfig::VIDEO_HOST = "127.0.0.1:8080";
        QCOMPARE(NewsItem::videoHostPreview("b_live_1"), QString("http://127.0.0.1:8080/previews/s2b_live_1.jpg"));
        QCOMPARE(NewsItem::videoHostPreview("../../etc"), QString());
        // A VK card's cover is what its owner reported: only a VK media address is fetched.
        auto vk = [](const QString& cover) {
            return NewsItem({{"type", "broadcast"}, {"data", QVariantMap{{"type", "vk"}, {"cover", cover}}}}).previewUrl();
        };
        QCOMPARE(vk("https://sun9-1.userapi.com/a.jpg"), QString("https://sun9-1.userapi.com/a.jpg"));
        // The right domain alone is not enough: with plain http the cover is dropped too, and the
        // preview is an empty address.
        QCOMPARE(vk("http://userapi.com/a.jpg"), QString());
        QCOMPARE(vk("https://tracker.example.com/pixel.jpg"), QString());
    }
};

QTEST_MAIN(TestTVShows)
#include "test_tvshows.moc"
