// The user lists as the client shows them: the filter field narrows the rows as typed, the
// picker list shows its rows, the broadcaster picker one tile per candidate.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/user/userlists.h"
#include "platform/clock/timers.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "support/screenclient.h"
#include "support/scriptednam.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Qt Test runs each private slot as a test between init() and cleanup(). The client side lives in
// screen, the visible side in fx, which a test creates through layer() for popups or showPage()
// for profile pages, and lookups such as rows() and item() then read from it.
class TestUserListsScreens : public QObject
{
    Q_OBJECT
    ScreenClient screen;
    // Refers into screen, as nam does, so screen has to stay declared before both.
    ClientFixture& client = screen.client;
    std::unique_ptr<QmlFixture> fx;
    ScriptedNam& nam = screen.nam;
    QTemporaryDir dir;

    // A picture of its own on disk, where a tile or row reads it as from a server.
    QString picture(const QString& name, const QSize& size, const QColor& colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir.filePath(name + ".png");
        img.save(path);
        return QUrl::fromLocalFile(path).toString();
    }
    // A page's view, as the own profile holds it.
    QQuickItem* showPage(BoxUsers* page)
    {
        // The new fixture is built first and the assignment then destroys the previous one, so an
        // earlier page's view disappears here while the page object itself lives on.
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        // The view is made once the page is there, as the profile makes it with its page.
        QQuickItem* root = fx->showInline("Rectangle { id: r; width: 380; height: 420; color: \"#FFFFFF\"; property var page: null\n"
                                          "  Loader { anchors.fill: parent; active: r.page !== null\n"
                                          "    sourceComponent: Component { BoxUsers { box: r.page } } } }",
                                          {"ZT.Layout.User"}, QSize(380, 420));
        if (!root || !fx->exposed())
            return nullptr;
        // Setting the page turns the Loader active, so BoxUsers is created with its box already
        // set and never sees null.
        root->setProperty("page", QVariant::fromValue<QObject*>(page));
        return root;
    }
    // Serves every photo asked for until each row of the list shows its picture (true), or
    // the time is up.
    bool rowsShowPhotos(int expected)
    {
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(QColor("#3a7bd5"));
        const QByteArray png = pngOf(img);
        // Photos are answered again on every poll, because rows may ask for theirs only after an
        // earlier pass.
        return QmlFixture::waitFor(
            [&] {
            nam.answerOpen(".png", png);
            const QList<QQuickItem*> circles = findItems(fx->root(), "circle");
            int shown = 0;
            for (QQuickItem* c : circles)
                shown += c->parentItem()->property("look").toString() == "normal" ? 1 : 0;
            // Both numbers must match: with 2 expected, three circles of which two are loaded
            // still fail, so surplus rows are not overlooked.
            return circles.size() == expected && shown == expected;
            },
            10000);
    }
    int rows() const
    {
        // A missing list gives -1, which keeps it apart from an empty one with 0 rows.
        QQuickItem* list = fx->find("userList");
        return list ? list->property("count").toInt() : -1;
    }

    // Pads the number to 31 digits, so every id has 32 characters: uid(2) is "u", thirty zeros and
    // "2".
    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    // Takes the user from the shared pool by id, so objects prepared here are the ones the
    // client's lists find for the same id. Even numbers are online: 2 and 4 are, 3 is not.
    ZTUser* user(int n, const QString& nick)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        u->setOnline(n % 2 == 0);
        u->setIsFullInfo(true);
        return u;
    }
    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    void layer()
    {
        fx = QmlFixture::popupLayer(900, 640);
        QVERIFY(fx);
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }

private slots:
    // The logged-in user takes number 1; the tests give the others 2 to 4, so nobody listed is the
    // own user.
    void init() { QVERIFY(screen.start(uid(1), "Nora")); }
    void cleanup()
    {
        // Warnings are read while the fixture still exists; fx is null when a test ended before
        // making one.
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        // Popups are hidden while their window exists, then the views go, and the client they read
        // from stops last.
        client.zt->popuper->hideAll();
        fx.reset();
        screen.stop();
    }

    void fansFilteredByATypedTerm()
    {
        layer();
        auto* p = qobject_cast<PopUpUsersInRoom*>(PopUpNavigator::create("PopUpUsersInRoom", {{"title", "Fans (3)"}}));
        QVERIFY(p);
        p->setUsers(QList<ZTUser*>{user(2, "Marta"), user(3, "Boris"), user(4, "Amaro")});
        PopUpNavigator::show(p);
        QQuickItem* list = item("userList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QQuickItem* input = item("filterInput");
        QVERIFY(input);
        // The key events go to the window, which passes them to the focused item, so the field
        // needs focus before typing.
        input->forceActiveFocus();
        for (char c : QByteArray("MAR"))
            QTest::keyClick(fx->window(), c, Qt::ShiftModifier);
        // The filter ignores case and matches inside a nick: "MAR" keeps Marta and Amaro and drops
        // Boris.
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QCOMPARE(p->filterText(), QString("MAR"));
        shot("userlists_fans_filtered");
    }

    void pickerListAndTiles()
    {
        layer();
        // Opened without users on purpose, so the preloader can be checked before showUsers()
        // delivers the rows.
        auto* picker = qobject_cast<PopUpUserList*>(PopUpNavigator::open("PopUpUserList"));
        QVERIFY(picker);
        QVERIFY(item("preloader"));
        picker->showUsers({user(2, "Marta"), user(3, "Boris")});
        QQuickItem* list = item("userList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        shot("userlists_picker_list");
        // Both pickers use the same popup layer, so the first is hidden before the tiles are
        // looked up and captured.
        client.zt->popuper->hideAll();

        auto* tiles = qobject_cast<PopUpSelectUser*>(PopUpNavigator::create("PopUpSelectUser"));
        QVERIFY(tiles);
        tiles->setUsers({user(2, "Marta"), user(3, "Boris")});
        PopUpNavigator::show(tiles);
        QTRY_COMPARE(tiles->tiles().count(), 2);
        QVERIFY(item("userNick"));
        QVERIFY(item("preview"));
        shot("userlists_select_user");
    }

    // The own profile's three pages: friends listed, nobody followed, fans in the reply's order.
    void ownProfilePages()
    {
        ZTUser* marta = user(2, "Marta");
        ZTUser* boris = user(3, "Boris");
        ZTUser* amaro = user(4, "Amaro");
        // The addresses must contain ".png", since rowsShowPhotos() answers open requests by that
        // text.
        for (ZTUser* u : {marta, boris, amaro})
            u->setAvatar("http://photos.zt.test/" + u->nick() + ".png");
        client.zt->me->setFriends_uids({{marta->id(), true}, {boris->id(), true}});

        // Kept until the views are gone, as the profile keeps its pages.
        auto& friends = *new PageFriends(client.zt.get());
        QVERIFY(showPage(&friends));
        // The comma expression advances the client's timers by 100 on each poll and then reads the
        // state, so loading that waits on Timers can finish.
        QTRY_VERIFY_WITH_TIMEOUT((Timers::advance(100), friends.state() == "normal"), 10000);
        QTRY_COMPARE(rows(), 2);
        QVERIFY(fx->find("filterInput")->isVisible());
        QVERIFY(rowsShowPhotos(2));
        shot("userlists_page_friends");

        auto& idols = *new PageSubscriptions(client.zt.get());
        QVERIFY(showPage(&idols));
        // No subscriptions were set, so the page must be empty at once, without waiting for a
        // reply or a timer.
        QCOMPARE(idols.state(), QString("empty"));
        QQuickItem* empty = fx->find("emptyTxt");
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->property("text").toString(), Str::getBase("you_have_no_idols"));
        shot("userlists_page_subscriptions_empty");

        auto& fans = *new PageFans(client.zt.get());
        QVERIFY(showPage(&fans));
        QVERIFY(fx->find("preloader")->isVisible());
        // The request has to be out before it can be answered; until then the page shows its
        // preloader.
        QTRY_VERIFY(!nam.named("get_fans").isEmpty());
        // Amaro (4) comes before Marta (2) in the reply, so parsing that sorted the keys would
        // swap the rows and fail the userAt() checks below.
        QVERIFY(nam.answer("get_fans", ("{\"" + amaro->id() + "\":true,\"" + marta->id() + "\":true}").toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT((Timers::advance(100), fans.state() == "normal"), 10000);
        QTRY_COMPARE(rows(), 2);
        QCOMPARE(fans.list()->userAt(0), amaro);
        QCOMPARE(fans.list()->userAt(1), marta);
        QVERIFY(rowsShowPhotos(2));
        shot("userlists_page_fans");
    }

    void invitedUsers()
    {
        layer();
        auto* p = qobject_cast<PopUpInviteUsers*>(PopUpNavigator::create("PopUpInviteUsers"));
        QVERIFY(p);
        const QList<ZTUser*> invited{user(2, "Marta"), user(4, "Amaro")};
        // These photos come over the scripted network, so rowsShowPhotos() below has requests to
        // answer.
        for (ZTUser* u : invited)
            u->setAvatar("http://photos.zt.test/" + u->nick() + ".png");
        p->setUsers(invited);
        PopUpNavigator::show(p);
        QQuickItem* list = item("userList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QVERIFY(item("filterInput"));
        QVERIFY(rowsShowPhotos(2));
        shot("userlists_invited_users");
    }

    // One tile shows its user's broadcast preview, the other the user's photo.
    void pickerTilesWithPictures()
    {
        layer();
        ZTUser* marta = user(2, "Marta");
        ZTUser* boris = user(3, "Boris");
        const QString cover = picture("cover", QSize(160, 90), QColor("#3a7bd5"));
        const QString photo = picture("boris", QSize(100, 100), QColor("#f5c242"));
        // Marta gets a photo of her own as well, so finding the cover in her tile proves that the
        // broadcast preview takes precedence over the avatar.
        marta->setAvatar(picture("marta", QSize(100, 100), QColor("#999999")));
        boris->setAvatar(photo);
        auto* live = new Broadcast(marta, Broadcast::LIVE, 1000.0, client.zt.get());
        live->setCoverURL(cover);
        // previewOf() is given only the user, so the broadcast must be registered before the
        // preview is asked for or the tiles are made.
        Broadcasts::addBroadcastToHash(live);
        QCOMPARE(PopUpSelectUser::previewOf(marta), cover);

        auto* tiles = qobject_cast<PopUpSelectUser*>(PopUpNavigator::create("PopUpSelectUser"));
        QVERIFY(tiles);
        tiles->setUsers({marta, boris});
        PopUpNavigator::show(tiles);
        QTRY_COMPARE(tiles->tiles().count(), 2);
        QStringList shown;
        // The lambda runs anew on each poll and clears the list first; otherwise a picture that is
        // ready early would be counted twice and pass for two tiles.
        QTRY_VERIFY([&] {
            shown.clear();
            for (QQuickItem* i : findItems(fx->root(), "preview"))
                if (i->property("status").toInt() == 1) // Image.Ready
                    shown << i->property("source").toUrl().toString();
            return shown.size() == 2;
        }());
        // Sorting both lists makes the comparison independent of the order in which the items are
        // found.
        shown.sort();
        QStringList expected{cover, photo};
        expected.sort();
        QCOMPARE(shown, expected);
        shot("userlists_select_user_pictures");
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUserListsScreens)
#include "test_user_lists_screens.moc"
