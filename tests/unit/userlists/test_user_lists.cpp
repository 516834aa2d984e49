/*
 * Checks which users the pages and popups show, in what order and with which state, when their
 * data comes late, empty or broken. For every test init() builds the session, puts a scripted
 * network under JSONAPI and logs in user 1 as the shared `me`. A test then sets that user's lists
 * or scripts a reply, moves time on with Timers::advance() and has the fixture answer the
 * directory before it looks at the result. Picker tests instead hand over users directly and watch
 * the popup stack together with the onSelect callback. cleanup() detaches the network before it is
 * destroyed.
 */
#include "../session/sessionfixture.h"

#include "app/navigator/popupnavigator.h"
#include "core/jsonapi.h"
#include "layout/user/userlists.h"
#include "support/scriptednam.h"
#include "user/poolusers.h"
#include "utils/str.h"

// The own profile's user pages, the list popups made by class and the two pickers, over a
// scripted cloud API and a recorded user directory.
class TestUserLists : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // Owned here, while JSONAPI is given only the raw pointer; it has to be alive for as long as
    // it is set there.
    std::unique_ptr<ScriptedNam> nam;
    ZTUserMe* me = nullptr;

    static QString uid(int n) { return SessionFixture::uid(n); }

    static QStringList ids(const QList<ZTUser*>& users)
    {
        QStringList out;
        for (ZTUser* u : users)
            out.append(u->id());
        return out;
    }

    // Takes the user from the pool and gives it a nick, so a popup can show and filter it without
    // a directory reply.
    ZTUser* user(int n, const QString& nick)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        return u;
    }

    // A plain popup the pickers open over.
    ZTPopup* showUnder()
    {
        auto* under = new ZTPopup(f.zt->popuper);
        f.zt->popuper->show(under);
        return under;
    }

private slots:
    void init()
    {
        f.setUp();
        f.directory->succeed();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        me = f.logInAs(uid(1));
        // Drops what the login recorded, so that a test's look at the calls sees only its own
        // lookups.
        f.directory->calls.clear();
    }
    void cleanup()
    {
        // Must come before nam.reset(), or JSONAPI would be left with a pointer to a destroyed
        // object.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        f.tearDown();
    }

    void emptyFriendSetAsksNobody()
    {
        // Set before the page is built, because its state is checked right after construction,
        // with no time passed.
        me->setFriends_uids({});
        PageFriends page;
        QCOMPARE(page.state(), QString("empty"));
        QCOMPARE(page.emptyTxt(), Str::getBase("you_have_no_friends"));
        // Gives a delayed lookup time to show up; without this the empty call list would prove
        // little.
        Timers::advance(2000);
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());
    }

    void pagesListTheirUsersInOrder()
    {
        // Given as 3, 2 but expected as 2, 3: this page does not keep the order in which the idols
        // were written down.
        me->setIdols({{uid(3), 1}, {uid(2), 1}});
        PageSubscriptions page;
        QCOMPARE(page.state(), QString("loading"));
        Timers::advance(1000);
        f.answerDirectory();
        QCOMPARE(page.state(), QString("normal"));
        QCOMPARE(ids(page.users().list()), (QStringList{uid(2), uid(3)}));
        // The blanks around the text must not keep the filter from matching user 3.
        page.setFilterText(" NICK003 ");
        QCOMPARE(ids(page.searchedUsers()), QStringList{uid(3)});
    }

    void fans_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the network fails on every try
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("order");
        // User 5 comes first and has to stay first. QJsonObject sorts its keys, so reading the
        // users from one would lose this order.
        QTest::newRow("the reply's order")
            << QByteArray(R"({")" + uid(5).toLatin1() + R"(":1,")" + uid(4).toLatin1() + R"(":1})") << "normal"
            << "" << QStringList{uid(5), uid(4)};
        QTest::newRow("no fans") << QByteArray("{}") << "empty"
                                 << "you_have_no_fans" << QStringList{};
        // An unreadable body counts as having no fans; only an error reply or a dead network shows
        // the error text.
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << "empty"
                                  << "you_have_no_fans" << QStringList{};
        QTest::newRow("error reply") << QByteArray(R"({"error":true})") << "empty"
                                     << "error" << QStringList{};
        QTest::newRow("network down") << QByteArray() << "empty"
                                      << "error" << QStringList{};
    }
    void fans()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QStringList, order);
        PageFans page;
        QCOMPARE(nam->pending("get_fans").vars().queryItemValue("uid"), uid(1));
        if (body.isEmpty()) {
            // One first try plus MAX_RETRIES repeats, hence the <=. Each round needs a pending
            // request to fail, and the five seconds let the next retry go out.
            for (int attempt = 0; attempt <= JSONAPI::MAX_RETRIES; ++attempt) {
                QVERIFY(nam->fail("get_fans"));
                Timers::advance(5000);
            }
        } else {
            QVERIFY(nam->answer("get_fans", body));
        }
        Timers::advance(1000);
        f.answerDirectory();
        QCOMPARE(page.state(), state);
        // An empty column means that the page shows no text, so it is not looked up as a string
        // key.
        QCOMPARE(page.emptyTxt(), text.isEmpty() ? QString() : Str::getBase(text));
        QCOMPARE(ids(page.users().list()), order);
    }

    void listPopupsByClass()
    {
        ZTUser* a = user(2, "Anna");
        ZTUser* b = user(3, "Boris");
        // Made by class name with its properties in a map. The users are passed as 3, 2 and must
        // be listed in that order, not sorted.
        auto* p = qobject_cast<PopUpUsersInRoom*>(PopUpNavigator::create(
            "PopUpUsersInRoom",
            {{"title", "Room"}, {"users", QVariantList{QVariant::fromValue<QObject*>(b), QVariant::fromValue<QObject*>(a)}}}));
        QVERIFY(p);
        QCOMPARE(p->title(), QString("Room"));
        QCOMPARE(ids(p->users().list()), (QStringList{uid(3), uid(2)}));
        // This popup was created but not shown, so the test deletes it itself.
        delete p;

        me->setInvites({{uid(2), 1}, {uid(1), 1}});
        PopUpNavigator::showInviteUsers();
        auto* inv = qobject_cast<PopUpInviteUsers*>(f.zt->popuper->currentPopup());
        QVERIFY(inv);
        // The popup opens at once and is filled only after the directory has answered.
        QVERIFY(inv->users().isEmpty());
        Timers::advance(1000);
        f.answerDirectory();
        QCOMPARE(ids(inv->users().list()), QStringList{uid(2)}); // never the own user
    }

    void userListHandsBackTheFilteredRow()
    {
        PopUpUserList list;
        QList<ZTUser*> picked;
        list.onSelect = [&](ZTUser* u) { picked.append(u); };
        QCOMPARE(list.state(), QString("loading"));
        list.showUsers({user(2, "Anna"), user(3, "Boris"), user(4, "Hanna")});
        QCOMPARE(list.state(), QString("normal"));
        list.setFilterText("nna");
        // Rows count within the filtered list: "nna" leaves Anna and Hanna, so row 1 is Hanna,
        // user 4. In the full list row 1 would be Boris.
        list.selectRow(1);
        list.selectRow(5); // no row selected
        QCOMPARE(ids(picked), QStringList{uid(4)});
        PopUpUserList nobody;
        nobody.showUsers({});
        QCOMPARE(nobody.state(), QString("empty"));
    }

    void singleCandidateIsPickedUnseen()
    {
        ZTPopup* under = showUnder();
        auto* picker = qobject_cast<PopUpSelectUser*>(PopUpNavigator::create("PopUpSelectUser"));
        QVERIFY(picker);
        ZTUser* a = user(2, "Anna");
        picker->setUsers({a, a}); // two boxes of one broadcaster
        QList<ZTUser*> picked;
        QList<ZTPopup*> currentAtPick;
        // Has to be set before show(), since a single candidate is picked during that call.
        // Recording the current popup shows that the picker was already gone when the callback
        // ran.
        picker->onSelect = [&](ZTUser* u) {
            picked.append(u);
            currentAtPick.append(f.zt->popuper->currentPopup());
        };
        f.zt->popuper->show(picker);
        QCOMPARE(picked, QList<ZTUser*>{a});
        QCOMPARE(currentAtPick, QList<ZTPopup*>{under});
        QCOMPARE(f.zt->popuper->currentPopup(), under);
    }

    void tilesWaitForOneClick()
    {
        ZTPopup* under = showUnder();
        auto* picker = new PopUpSelectUser(f.zt->popuper);
        ZTUser* a = user(2, "Anna");
        ZTUser* b = user(3, "Boris");
        // Boris is given twice but gets one tile, so two tiles are expected for three entries.
        picker->setUsers({b, a, b});
        int calls = 0;
        picker->onSelect = [&](ZTUser* u) {
            ++calls;
            QCOMPARE(u, b);
            QCOMPARE(f.zt->popuper->currentPopup(), under); // hidden first
        };
        f.zt->popuper->show(picker);
        QCOMPARE(picker->tiles().count(), 2);
        QCOMPARE(f.zt->popuper->currentPopup(), picker);
        picker->select(b);
        // A second choice after the first must be ignored, which keeps calls at 1.
        picker->select(a);
        QCOMPARE(calls, 1);

        // With no candidates the picker stays open and calls nobody, unlike the case of a single
        // one.
        auto* empty = new PopUpSelectUser(f.zt->popuper);
        empty->onSelect = [&](ZTUser*) { ++calls; };
        f.zt->popuper->show(empty);
        QCOMPARE(f.zt->popuper->currentPopup(), empty);
        QCOMPARE(calls, 1);
    }

    void tilePictureIsTheAvatarWithoutABroadcast()
    {
        ZTUser* a = user(2, "Anna");
        a->setAvatar("http://127.0.0.1/a.jpg");
        QCOMPARE(PopUpSelectUser::previewOf(a), QString("http://127.0.0.1/a.jpg"));
    }
};

QTEST_MAIN(TestUserLists)
#include "test_user_lists.moc"
