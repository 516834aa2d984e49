// Paid services: the record's JSON form, the lists in the reply's key order with their view
// states, the five-service cap, and the editor's save, delete and price rules.

#include "ordersfixture.h"

#include "app/navigator/popupnavigator.h"
#include "programme/tips.h"
#include "programme/tvservicemodel.h"

#include <QSignalSpy>

// Drives the paid-service pop-ups the way a user would: a case opens one through PopUpNavigator,
// then answers or fails the pending request by name and checks rows, view state and what was sent
// next. The helpers split this by owner: one leaves the list's request unanswered so that loading
// can be seen, the other answers it at once. Longer cases are sequences in which a later step
// relies on the pop-up, record or request log left by the one before. The fixture is rebuilt
// around every case and data row, so nothing carries over between them.
class TestTVServices : public QObject
{
    Q_OBJECT
    OrdersFixture f;

    // Another user's list, open and asked for.
    PopUpTVServices* openTheirs()
    {
        // The request is left pending, so the caller decides whether the list gets a reply, a
        // failure or nothing.
        PopUpNavigator::showTVServices(OrdersFixture::person(f.seller(), "Ann"));
        return f.shownAs<PopUpTVServices>();
    }
    // The own list, open and answered with `reply`.
    PopUpMyTVServices* openMine(const QByteArray& reply)
    {
        // Passing the signed-in user is what makes the navigator choose the own list instead of
        // the read-only kind.
        PopUpNavigator::showTVServices(f.zt->me);
        auto* mine = f.shownAs<PopUpMyTVServices>();
        // With no such pop-up on screen the null goes back to the caller unanswered, to be caught
        // there by a QVERIFY or a crash close to the cause.
        if (mine)
            f.nam->answer("get_tvservices", reply);
        return mine;
    }
    // Builds a reply of n services with ids s0, s1 and so on, priced in steps of 10. For n = 2 it
    // gives s0 "Service 0" at 10 and s1 "Service 1" at 20; for n = 0 it gives "{}". The first
    // arg() fills both places marked %1, the second fills the price.
    static QByteArray services(int n)
    {
        QByteArray json = "{";
        for (int i = 0; i < n; ++i)
            json += (i ? "," : "")
                    + QStringLiteral(R"("s%1":{"title":"Service %1","price":%2})").arg(i).arg(10 * (i + 1)).toUtf8();
        return json + "}";
    }
    // Ids in row order, so a comparison checks order as well as content.
    QStringList rowIds(PopUpTVServiceList* list) const
    {
        QStringList ids;
        for (TVServiceModel* s : list->dataProvider()->list())
            ids << s->id();
        return ids;
    }

private slots:
    // Qt Test calls init and cleanup around each test function and again around each data row.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void recordReadsTheServiceObject_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("seller");
        const QString s = OrdersFixture::seller();
        QTest::newRow("whole") << QByteArray(R"({"title":" Song ","price":100,"seller":{"id":")" + s.toLatin1() + R"("}})")
                               << " Song " << 100 << s;
        // The price is cut toward zero, not rounded: 99.9 gives 99. The next row separates cutting
        // from flooring, since -1.5 must give -1 and not -2.
        QTest::newRow("fraction cut") << QByteArray(R"({"title":"a","price":99.9})") << "a" << 99 << "";
        QTest::newRow("negative fraction cut") << QByteArray(R"({"title":"a","price":-1.5})") << "a" << -1 << "";
        QTest::newRow("price as text") << QByteArray(R"({"title":"a","price":"250"})") << "a" << 250 << "";
        // 1e12 does not fit an int, so the price stops at the largest one, 2147483647, instead of
        // wrapping round.
        QTest::newRow("huge price saturates") << QByteArray(R"({"title":"a","price":1e12})") << "a" << 2147483647 << "";
        QTest::newRow("seller null") << QByteArray(R"({"title":"a","price":1,"seller":null})") << "a" << 1 << "";
        QTest::newRow("seller without id")
            << QByteArray(R"({"title":"a","price":1,"seller":{"nick":"x"}})") << "a" << 1 << "";
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"title":"a","price":1,"x":[1,{"y":2}]})") << "a" << 1 << "";
    }
    void recordReadsTheServiceObject()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(int, price);
        QFETCH(QString, seller);
        bool dropped = false;
        // The id is passed beside the object because in a reply it is the key, not a member of the
        // value. The returned record belongs to the caller, hence the unique_ptr.
        std::unique_ptr<TVServiceModel> s(TVServiceModel::createFromJSON(JSONAPI::parseAnswer(json, &dropped), "id7"));
        QCOMPARE(s->id(), QString("id7"));
        QCOMPARE(s->title(), title);
        QCOMPARE(s->price(), price);
        // An empty expected seller accepts both no seller at all and a seller with an empty id, as
        // a null and an empty QString compare equal.
        QCOMPARE(s->seller() ? s->seller()->id() : QString(), seller);
    }

    // The scan that keeps a reply's key order, on the values that could mislead it.
    void replyKeyOrder_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("keys");
        // QJsonObject hands its keys back sorted, so "b","a","c" would come out as a, b, c if the
        // order were taken from the parsed object.
        QTest::newRow("unsorted") << QByteArray(R"({"b":1,"a":2,"c":3})") << QStringList{"b", "a", "c"};
        // Keys inside nested values must not be listed. The brace and the comma that stand inside
        // strings must not end a level or start a new key.
        QTest::newRow("nested values") << QByteArray(" { \"z\" : {\"a\":[1,{\"b\":\"}\"}]}, \"y\":[], \"x\":\",\" } ")
                                       << QStringList{"z", "y", "x"};
        QTest::newRow("escapes in keys and strings") << QByteArray("{\"q\\\"1\":\"a\\\"},{\",\"\\u00e9\":null}")
                                                     << QStringList{"q\"1", QString::fromUtf8("é")};
        QTest::newRow("a key twice keeps its first place") << QByteArray(R"({"a":1,"b":2,"a":3})") << QStringList{"a", "b"};
        QTest::newRow("empty object") << QByteArray("{}") << QStringList{};
        QTest::newRow("a list") << QByteArray(R"([{"a":1}])") << QStringList{};
        // A broken object gives no keys at all, not the "a" that was read before the break.
        QTest::newRow("cut short") << QByteArray(R"({"a":1,"b":)") << QStringList{};
    }
    void replyKeyOrder()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, keys);
        QCOMPARE(JSONAPI::keyOrder(json), keys);
    }

    // Rows in the reply's order, each sold by the shown user whatever the object says.
    void anotherUsersListKeepsTheReplysOrder()
    {
        PopUpTVServices* list = openTheirs();
        QVERIFY(list);
        QCOMPARE(list->viewState(), QString("loading"));
        // Taken before the answer is given, while the request still counts as pending.
        const auto req = f.nam->pending("get_tvservices");
        QCOMPARE(req.method, QString("GET"));
        QCOMPARE(req.var("sellerId"), f.seller());
        QCOMPARE(req.var("inst"), QString("s2"));
        // The keys are out of alphabetical order on purpose: sorted they would be aa, mm, zz. "aa"
        // also names the buyer as its seller, which the loop below expects to be overruled by the
        // user whose list this is.
        QVERIFY(f.nam->answer("get_tvservices", R"({"zz":{"title":"Last name first","price":5},)"
                                                R"("aa":{"title":"Dance","price":50,"seller":{"id":")"
                                                    + OrdersFixture::buyer().toLatin1()
                                                    + R"("}},)"
                                                      R"("mm":{"title":"Song","price":100}})"));
        QCOMPARE(rowIds(list), (QStringList{"zz", "aa", "mm"}));
        for (TVServiceModel* s : list->dataProvider()->list())
            QCOMPARE(s->seller()->id(), f.seller());
        QCOMPARE(list->viewState(), QString("normal"));
        // Loaded once: shown again after a popup over it, it asks nothing more.
        f.zt->showSystemPopUp("over");
        // Hiding the pop-up on top brings the list back, which is the moment a second load could
        // slip in. named() still counts answered requests, so a size of 1 means one request in the
        // whole case.
        f.zt->popuper->hide();
        QCOMPARE(f.nam->named("get_tvservices").size(), 1);
    }

    void listViewStates_data()
    {
        QTest::addColumn<QString>("how"); // "answer", "fail" (every retry), "open"
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("state");
        QTest::newRow("empty object") << "answer" << QByteArray("{}") << "empty";
        // Text that is not JSON ends in the same state as a reply with no services; the "error"
        // state needs an error member or a failed request.
        QTest::newRow("unparsable") << "answer" << QByteArray("<html>") << "empty";
        QTest::newRow("error member") << "answer" << QByteArray(R"({"error":true})") << "error";
        QTest::newRow("network gone") << "fail" << QByteArray() << "error";
        QTest::newRow("no answer yet") << "open" << QByteArray() << "loading";
    }
    void listViewStates()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, reply);
        QFETCH(QString, state);
        PopUpTVServices* list = openTheirs();
        if (how == "answer") {
            QVERIFY(f.nam->answer("get_tvservices", reply));
        } else if (how == "fail") {
            // The first request and three retries make four failures. The state is checked before
            // time moves on, so the list must stay "loading" between tries and turn to "error" at
            // the fourth failure itself. The advance of 1000, 2000, then 3000 releases the next
            // try, without which fail() would find nothing pending.
            for (int attempt = 1; attempt <= 4; ++attempt) {
                QVERIFY(f.nam->fail("get_tvservices"));
                QCOMPARE(list->viewState(), attempt < 4 ? QString("loading") : QString("error"));
                Timers::advance(attempt * 1000);
            }
        }
        // The "open" row takes neither branch, so it checks the state with the request still
        // unanswered.
        QCOMPARE(list->viewState(), state);
    }

    void anotherUsersRowOrdersOnlyWhileTheSellerIsOnline()
    {
        PopUpTVServices* list = openTheirs();
        f.nam->answer("get_tvservices", R"({"s1":{"title":"Song","price":100}})");
        // The pooled user is the one the row's check looks at, so changing its online flag changes
        // the next click with no new reply.
        ZTUser* ann = PoolUsers::getUserById(f.seller());

        ann->setOnline(false);
        list->rowClick(0);
        QCOMPARE(f.popupText(), QString("you_cannot_order_because_participant_not_in_chat"));
        QCOMPARE(f.zt->popuper->queueLength(), 1);
        f.zt->popuper->hide();

        ann->setOnline(true);
        // The same row of the same list now opens the form, so presence is read at the click and
        // not when the list was loaded.
        list->rowClick(0);
        auto* order = f.shownAs<PopUpTVOrderSend>();
        QVERIFY(order);
        // Pointers are compared: the form works on the list's own record, not on a copy.
        QCOMPARE(order->tvservice(), list->dataProvider()->at(0));
    }

    // The cap counts the rows shown: five refuse, four open the editor, six from the server refuse.
    void fiveServiceCap_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("editorOpens");
        QTest::newRow("4 rows") << 4 << true;
        QTest::newRow("5 rows") << 5 << false;
        QTest::newRow("6 from the server") << 6 << false;
    }
    void fiveServiceCap()
    {
        QFETCH(int, rows);
        QFETCH(bool, editorOpens);
        PopUpMyTVServices* mine = openMine(services(rows));
        QVERIFY(mine);
        QCOMPARE(mine->dataProvider()->count(), rows);
        mine->createClick();
        if (editorOpens) {
            auto* editor = f.shownAs<PopUpTVServiceCreate>();
            QVERIFY(editor);
            QVERIFY(!editor->editing());
            // services(4) has prices from 10 to 40, so 100 can't come from a row; it is the
            // editor's starting price.
            QCOMPARE(editor->price(), 100);
            QCOMPARE(editor->titleText(), QString());
        } else {
            QCOMPARE(f.popupText(), QString("added_maximum_services"));
        }
    }

    void guestGetsTheLogInPromptAndNothingIsSent()
    {
        // An empty id is what makes the user a guest, and it has to be set before the list is
        // asked for.
        f.zt->me->setId(QString());
        PopUpNavigator::showTVServices(f.zt->me);
        QCOMPARE(f.popupText(), QString("PopUpNeedAuth"));
        QCOMPARE(f.nam->requests.size(), 0);
    }

    void saveRules()
    {
        PopUpMyTVServices* mine = openMine("{}");
        QCOMPARE(mine->viewState(), QString("empty"));
        mine->createClick();
        auto* editor = f.shownAs<PopUpTVServiceCreate>();

        // Blanks alone are no title: refused, nothing sent, the editor stays under the notice.
        editor->setTitleText("   ");
        editor->save();
        QCOMPARE(f.popupText(), QString("you_forgot_to_write_name_service"));
        QCOMPARE(f.nam->named("add_tvservice").size(), 0);
        f.zt->popuper->hide();
        // The same editor object returns once the notice is hidden, so what was typed is not lost.
        QCOMPARE(f.shown(), editor);

        // Blanks around a title stay; the row shows at once, before the server's id.
        editor->setTitleText("  Song ");
        editor->setPrice(300);
        editor->save();
        QCOMPARE(f.shown(), mine);
        QCOMPARE(mine->viewState(), QString("normal"));
        QCOMPARE(mine->dataProvider()->count(), 1);
        // This pointer is used to the end of the case, through the server's answer and the edit,
        // so it also checks that the record is never replaced.
        TVServiceModel* s = mine->dataProvider()->at(0);
        QCOMPARE(s->title(), QString("  Song "));
        QCOMPARE(s->price(), 300);
        QCOMPARE(s->seller(), f.zt->me);
        QCOMPARE(s->id(), QString());
        const auto post = f.nam->pending("add_tvservice");
        QCOMPARE(post.method, QString("POST"));
        QCOMPARE(post.var("title"), QString("  Song "));
        QCOMPARE(post.var("price"), QString("300"));
        QCOMPARE(post.var("sid"), QString("sess-1"));
        QCOMPARE(post.var("inst"), QString("s2"));
        // A new service is told from an edit by the missing serviceId; the client token stands in
        // for it until the server has given an id.
        QVERIFY(!post.vars().hasQueryItem("serviceId"));
        QVERIFY(!post.var("clientToken").isEmpty());
        // The answer is a bare JSON string, quotes included, not an object.
        QVERIFY(f.nam->answer("add_tvservice", R"("svc9")"));
        QCOMPARE(s->id(), QString("svc9"));

        // An edit changes the record in place (its row follows) and names the id.
        QSignalSpy rowChanged(mine->dataProvider(), &QAbstractItemModel::dataChanged);
        mine->rowClick(0);
        editor = f.shownAs<PopUpTVServiceCreate>();
        QVERIFY(editor->editing());
        QCOMPARE(editor->titleText(), QString("  Song "));
        QCOMPARE(editor->price(), 300);
        editor->setTitleText("Dance");
        editor->setPrice(50);
        editor->save();
        QCOMPARE(s->title(), QString("Dance"));
        QCOMPARE(s->price(), 50);
        // Title and price both changed, so at least two signals are due; more are allowed. The spy
        // was attached after the id arrived, so that change is not counted.
        QVERIFY(rowChanged.count() >= 2);
        QCOMPARE(f.nam->pending("add_tvservice").var("serviceId"), QString("svc9"));
        QVERIFY(!f.nam->pending("add_tvservice").vars().hasQueryItem("clientToken"));
    }

    // A lost answer: the next save names the same service by its client token, and the
    // failure is told.
    void aSecondSaveBeforeTheIdNamesTheSameService()
    {
        PopUpMyTVServices* mine = openMine("{}");
        mine->createClick();
        auto* editor = f.shownAs<PopUpTVServiceCreate>();
        editor->setTitleText("Song");
        editor->save();
        // Kept before the failures, to compare with what the later save sends.
        const QString token = f.nam->pending("add_tvservice").var("clientToken");
        // Uses up the first try and its three retries; the notice checked below comes after the
        // last failure.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QVERIFY(f.nam->fail("add_tvservice"));
            Timers::advance(attempt * 1000);
        }
        QCOMPARE(f.popupText(), QString("tvservice_not_saved"));
        f.zt->popuper->hide();

        mine->rowClick(0);
        // Saved with nothing changed. The row outlived the failed save, and its record still
        // carries the token from the first one.
        f.shownAs<PopUpTVServiceCreate>()->save();
        const auto again = f.nam->pending("add_tvservice");
        QCOMPARE(again.var("clientToken"), token);
        QVERIFY(!again.vars().hasQueryItem("serviceId"));
    }

    void deleteRules()
    {
        PopUpMyTVServices* mine = openMine(R"({"s1":{"title":"Song","price":100}})");
        // With an id: "remove_tvservice" goes out, the row goes, the list stays "normal".
        mine->rowClick(0);
        f.shownAs<PopUpTVServiceCreate>()->remove();
        QCOMPARE(f.shown(), mine);
        QCOMPARE(mine->dataProvider()->count(), 0);
        // Removing the last row does not bring back "empty", the state that a loaded list without
        // services starts in.
        QCOMPARE(mine->viewState(), QString("normal"));
        const auto removed = f.nam->named("remove_tvservice");
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().method, QString("POST"));
        QCOMPARE(removed.first().var("serviceId"), QString("s1"));
        QCOMPARE(removed.first().var("sid"), QString("sess-1"));

        // Without an id yet: only the row goes; the save's late id is deleted on the server.
        mine->createClick();
        auto* editor = f.shownAs<PopUpTVServiceCreate>();
        editor->setTitleText("Dance");
        editor->save();
        mine->rowClick(0);
        f.shownAs<PopUpTVServiceCreate>()->remove();
        QCOMPARE(mine->dataProvider()->count(), 0);
        // Still the one request from the first half: without an id there is nothing to name to the
        // server.
        QCOMPARE(f.nam->named("remove_tvservice").size(), 1);
        // The row is already gone when this answer comes, so the save's handler must still work
        // after the removal and send the second remove request with the new id.
        QVERIFY(f.nam->answer("add_tvservice", R"("s2")"));
        QCOMPARE(f.nam->named("remove_tvservice").size(), 2);
        QCOMPARE(f.nam->named("remove_tvservice").last().var("serviceId"), QString("s2"));
    }

    void priceListReturnsToTheEditorWithThePrice()
    {
        PopUpMyTVServices* mine = openMine("{}");
        mine->createClick();
        auto* editor = f.shownAs<PopUpTVServiceCreate>();
        // The trailing blank shows that the title comes back from the price list exactly as typed,
        // untrimmed.
        editor->setTitleText("Song ");
        editor->priceClick();
        auto* prices = f.shownAs<PopUpSelectPriceTVService>();
        QVERIFY(prices);
        // The row is looked up by price, so the price list may be reordered freely as long as 500
        // stays in it. 500 also differs from the editor's starting 100, so the check below can't
        // pass by default.
        const int row = int(PopUpSelectPriceTVService::prices().indexOf(500));
        prices->choose(row);
        QCOMPARE(f.shown(), editor);
        QCOMPARE(editor->price(), 500);
        QCOMPARE(editor->titleText(), QString("Song "));
    }

    // The navigator's service entry: the own service opens the editor, another's the order form.
    void navigatorOpensTheProgrammesPopups()
    {
        // Both records live on the stack while pop-ups hold pointers to them, which is why
        // hideAll() closes the pop-ups before the function ends.
        TVServiceModel own, theirs;
        own.setSeller(f.zt->me);
        theirs.setSeller(OrdersFixture::person(f.seller(), "Ann"));
        // The seller decides which pop-up opens: the signed-in user gets the editor, another user
        // the order form.
        PopUpNavigator::showTVService(&own);
        QCOMPARE(f.shownAs<PopUpTVServiceCreate>()->tvservice(), &own);
        PopUpNavigator::showTVService(&theirs);
        QCOMPARE(f.shownAs<PopUpTVOrderSend>()->tvservice(), &theirs);
        PopUpNavigator::showTips(PoolUsers::getUserById(f.seller()));
        QCOMPARE(f.shownAs<PopUpSendTips>()->user()->id(), f.seller());
        f.zt->popuper->hideAll();
    }
};

// Runs on a QCoreApplication, so the pop-up classes used here must work without a display. The
// .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTVServices)
#include "test_tvservices.moc"
