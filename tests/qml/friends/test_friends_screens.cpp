// Friends and search as the client shows them: the friends box full and empty, a friendship
// request, the search with two pages of results and their divider, and its three pickers.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/serverstate.h"
#include "layout/user/friends.h"
#include "layout/user/usersearch.h"
#include "platform/clock/timers.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "support/screenclient.h"
#include "support/scriptednam.h"
#include "ui/pagedlistmodel.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Drives the client's friends and search popups against a scripted network and checks what the QML
// items draw. Each test sets user data or feeds replies by hand, opens a popup, waits for items to
// appear and then takes a screenshot. The helpers read the visible item tree below the root of the
// current fixture, so they work only between init() and cleanup(). Network replies come from the
// test itself: a request stays open until picturesShown() or a call to answer() serves it.
class TestFriendsScreens : public QObject
{
    Q_OBJECT
    ScreenClient screen;
    // The references point into screen, so screen has to stay declared above them.
    ClientFixture& client = screen.client;
    std::unique_ptr<QmlFixture> fx;
    ScriptedNam& nam = screen.nam;

    // Pads the number to 31 digits, giving ids of 32 characters: uid(2) is "u", thirty zeros and
    // "2".
    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    // Fills the pooled user with this id, so code that looks the id up in the pool can find the
    // same data. The birth year follows from the number: user 2 is born on 1 March 1992.
    ZTUser* user(int n, const QString& nick, bool girl = true, bool online = false)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        u->setSex(girl);
        u->setDob(QDateTime(QDate(1990 + n % 10, 3, 1), QTime(0, 0), Qt::UTC));
        u->setAvatar("http://photos.zt.test/" + u->id() + ".png");
        u->setIsFullInfo(true);
        if (online) {
            // The map is copied, extended and set back whole, which keeps users marked online by
            // earlier calls.
            QVariantMap on = ServerState::instance()->onlineUsers();
            on.insert(u->id(), true);
            ServerState::instance()->setOnlineUsers(on);
        }
        return u;
    }
    // Items without a parent are left out, so callers may use parentItem() unchecked.
    static QList<QQuickItem*> visibleNamed(QQuickItem* from, const QString& name)
    {
        QList<QQuickItem*> out;
        for (QQuickItem* i : findItems(from, name))
            if (i->isVisible() && i->parentItem() && i->parentItem()->isVisible())
                out << i;
        return out;
    }
    // Serves every picture asked for until `expected` pictures of the items named `name` are
    // drawn (their "look" is "normal").
    bool picturesShown(const QString& name, int expected)
    {
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(QColor("#3a7bd5"));
        const QByteArray png = pngOf(img);
        return QmlFixture::waitFor(
            [&] {
            // Answering happens on every poll, because items may ask for their pictures after the
            // first pass.
            nam.answerOpen(".png", png);
            int shown = 0;
            const QList<QQuickItem*> items = visibleNamed(fx->root(), name);
            for (QQuickItem* i : items) {
                const QVariant look = i->property("look");
                // The look is read from the item itself if it has that property, otherwise from
                // its parent. The comparison adds 0 or 1 to the count.
                shown += (look.isValid() ? i : i->parentItem())->property("look").toString() == "normal";
            }
            return shown >= expected;
            },
            10000);
    }
    QQuickItem* item(const QString& name) const { return fx->findShownWithin(name, 5000); }
    // A missing item yields a text such as "<no searchBut>", so a failed comparison names the
    // item. Items without a text property are read through their label.
    QString text(const QString& name) const
    {
        QQuickItem* i = item(name);
        if (!i)
            return QString("<no %1>").arg(name);
        const QVariant t = i->property("text");
        return t.isValid() ? t.toString() : i->property("label").toString();
    }
    // Reads the tree once without waiting, so callers poll it when rows may still be on their way.
    QStringList texts(const QString& name) const
    {
        QStringList out;
        for (QQuickItem* i : visibleNamed(fx->root(), name))
            out << i->property("text").toString();
        return out;
    }
    // The texts of every visible text item below `from`.
    static QStringList allTexts(QQuickItem* from)
    {
        QStringList out;
        for (QQuickItem* child : from->childItems()) {
            // Skipping a hidden child also skips everything below it.
            if (!child->isVisible())
                continue;
            // The prefix also matches QQuickTextInput and QQuickTextEdit, so typed text is
            // included.
            if (QByteArray(child->metaObject()->className()).startsWith("QQuickText"))
                out << child->property("text").toString();
            out << allTexts(child);
        }
        return out;
    }
    // QVERIFY returns only from this helper: a failed screenshot fails the test, but the calling
    // test runs on.
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    // Builds a search reply whose fields vary with the user number: 3 gives sex false, language
    // "en" and a birth date of 5 May 1983. The more flag is sent as the string "True" or "False",
    // not as a JSON boolean.
    static QByteArray page(const QList<int>& users, bool more)
    {
        QJsonArray list;
        for (int n : users)
            list.append(
                QJsonObject{{"id", uid(n)},
                            {"nick", QString("Searched %1").arg(n)},
                            {"sex", n % 2 == 0},
                            {"lang", n % 3 == 0 ? "en" : "ru"},
                            {"dob", double(QDateTime(QDate(1980 + n, 5, 5), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch())},
                            {"avatar", "http://photos.zt.test/s" + QString::number(n) + ".png"}});
        return QJsonDocument(QJsonObject{{"users", list}, {"next_curs", "c1"}, {"more", more ? "True" : "False"}})
            .toJson(QJsonDocument::Compact);
    }

private slots:
    // Runs before each test. User 1 is the signed-in one, so the tests number other users from 2.
    void init()
    {
        QVERIFY(screen.start(uid(1), "Nora"));
        fx = QmlFixture::popupLayer(900, 680);
        QVERIFY(fx);
    }
    void cleanup()
    {
        // Popups go first, then the QML layer, then the client, so that no item outlives the
        // client it shows.
        client.zt->popuper->hideAll();
        fx.reset();
        screen.stop();
    }

    void friendsBoxFullAndEmpty()
    {
        user(2, "Marta", true, true);
        user(3, "Boris", false, false);
        user(4, "Amaro", false, true);
        client.zt->me->setFriends_uids({{uid(2), true}, {uid(3), true}, {uid(4), true}});
        auto* popup = qobject_cast<PopUpFriends*>(PopUpNavigator::open("PopUpFriends"));
        QVERIFY(popup);
        // Each poll moves the timers on by 100 before checking the state. The outer parentheses
        // keep the comma expression a single macro argument.
        QTRY_VERIFY_WITH_TIMEOUT((Timers::advance(100), popup->boxFriends()->state() == "normal"), 10000);
        QQuickItem* list = item("userList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        // Marta and Amaro are online and Boris is not, hence 2.
        QCOMPARE(text("friendsOnline"), Str::getBase("friends_online", {"2"}));
        QVERIFY(picturesShown("circle", 3));
        const QStringList shown = allTexts(fx->root());
        for (const char* nick : {"Marta", "Boris", "Amaro"})
            QVERIFY2(shown.contains(nick), nick);
        shot("friends_box_full");
        client.zt->popuper->hideAll();

        client.zt->me->setFriends_uids({});
        popup = qobject_cast<PopUpFriends*>(PopUpNavigator::open("PopUpFriends"));
        QVERIFY(popup);
        // Compared without waiting: with no friends the box must be empty as soon as it opens.
        QCOMPARE(popup->boxFriends()->state(), QString("empty"));
        QCOMPARE(text("emptyTxt"), Str::getBase("you_have_no_friends"));
        shot("friends_box_empty");
    }

    void friendshipRequest()
    {
        user(5, "Mila");
        PopupFriendshipRequest::onAsk("1011", uid(5), "Mila");
        // The cast gives null if another kind of popup, or none, is on top.
        QVERIFY(qobject_cast<PopupFriendshipRequest*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("requestMessage"), Str::getBase("friendship_request_message"));
        QCOMPARE(text("acceptBut"), Str::getBase("friendship_accept"));
        QCOMPARE(text("ignoreBut"), Str::getBase("friendship_ignore"));
        QVERIFY(item("askerNick"));
        QVERIFY(picturesShown("askerAvatar", 1));
        shot("friends_request");
    }

    void searchWithResultsAndADivider()
    {
        auto* search = qobject_cast<PopUpSearch*>(PopUpNavigator::open("PopUpSearch"));
        QVERIFY(search);
        QCOMPARE(text("searchLabel"), Str::getBase("search_start"));
        QCOMPARE(text("searchBut"), Str::getBase("search_button"));
        shot("search_start");
        search->setInputNick("Searched");
        QQuickItem* input = item("inputNick");
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), QString("Searched"));
        search->startSearch();
        QTRY_VERIFY(nam.openCount("search_users") == 1);
        // The loading label has to be checked while the request is still unanswered.
        QCOMPARE(text("searchBut"), Str::getBase("search_loading"));
        QVERIFY(nam.answer("search_users", page({2, 3, 4}, true)));
        QTRY_COMPARE(search->state(), QString("normal"));
        search->usersList()->moreRow()->load();
        // The first request has been answered and no longer counts as open, so 1 here means the
        // second page was asked for.
        QTRY_VERIFY(nam.openCount("search_users") == 1);
        QVERIFY(nam.answer("search_users", page({5, 6}, false)));
        QTRY_COMPARE(search->loadPages(), 2);
        QQuickItem* list = item("searchList");
        QVERIFY(list);
        // Three users, one divider and two more users make 6 rows.
        QTRY_COMPARE(list->property("count").toInt(), 6);
        // Only the second page gets a label; the first has no divider above it.
        QTRY_COMPARE(texts("pageLabel"), QStringList{Str::getBase("ui_page", {2})});
        QTRY_VERIFY(texts("searchDetails").size() == 5);
        QVERIFY(!texts("searchDetails").first().isEmpty());
        QVERIFY(picturesShown("searchAvatar", 5));
        shot("search_results");
    }

    void searchPickers()
    {
        auto* search = qobject_cast<PopUpSearch*>(PopUpNavigator::open("PopUpSearch"));
        QVERIFY(search);
        search->openSexPicker();
        // Waiting for one row lets the remaining labels be checked against a single reading of the
        // tree.
        QTRY_VERIFY(allTexts(fx->root()).contains(Str::getBase("search_sex_women")));
        QStringList shown = allTexts(fx->root());
        QVERIFY(shown.contains(Str::getBase("select_sex")));
        QVERIFY(shown.contains(Str::getBase("search_sex_men")));
        QVERIFY(shown.contains(Str::getBase("search_sex_any")));
        shot("search_pick_sex");
        client.zt->popuper->hide();
        // hide() must close just the picker and leave the search popup on top for the next one.
        QCOMPARE(client.zt->popuper->currentPopup(), search);

        search->openAgePicker();
        const QVariantList ages = search->ageList();
        QTRY_VERIFY(allTexts(fx->root()).contains(Str::getBase("over_50")));
        shown = allTexts(fx->root());
        QVERIFY(shown.contains(Str::getBase("select_age")));
        // Labels come from the popup's own list, which needs at least five entries for index 4.
        QVERIFY(shown.contains(ages.at(1).toMap().value("label").toString()));
        QVERIFY(shown.contains(ages.at(4).toMap().value("label").toString()));
        shot("search_pick_age");
        client.zt->popuper->hide();

        search->openLangPicker();
        QVERIFY(item("searchLangRow_any"));
        QTRY_VERIFY(allTexts(fx->root()).contains(Str::getBase("not_selected")));
        shown = allTexts(fx->root());
        // Language names are compared as literals rather than through Str::getBase, since each is
        // shown in its own language.
        QVERIFY(shown.contains(QString::fromUtf8("Русский")));
        QVERIFY(shown.contains("English"));
        shot("search_pick_language");
    }
};

// Supplies main(), which runs each private slot except init and cleanup as a test. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFriendsScreens)
#include "test_friends_screens.moc"
